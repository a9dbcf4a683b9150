/*
 * Recognises the file names the state store writes, and cleans up after saves that were
 * interrupted. A state file name is one of the fixed names or "budget-<UUID>.json". A rejected
 * copy is a state name followed by a `rejectedCopyName` suffix numbered 1 to `rejectedCopyLimit`.
 * A save temporary is either of these followed by '.', `temporaryTokenLength` lower-case hex
 * digits and `temporarySuffix`. `removeStaleTemporaries` deletes only entries of that shape that
 * are regular files owned by the current user. `unsafeDirectoryReason` turns an unusable state
 * directory into a message for the user.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Utf8.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward::Persistence {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 7> fixedStateFiles{
    settingsFile,           ledgerFile,       livenessFile, suspendedFile,
    enforcementHistoryFile, explanationsFile, budgetFile};

bool isStateFileName(std::string_view name) {
    if (std::find(fixedStateFiles.begin(), fixedStateFiles.end(), name) != fixedStateFiles.end()) {
        return true;
    }
    constexpr std::string_view budgetPrefix = "budget-";
    constexpr std::string_view budgetSuffix = ".json";
    // The prefix ends in '-' and the suffix starts with '.', so they cannot overlap and the length
    // subtraction never goes below zero; "budget-X.json" passes only if X is valid UUID text.
    return name.starts_with(budgetPrefix) && name.ends_with(budgetSuffix) &&
           Uuid::isValid(name.substr(budgetPrefix.size(),
                                     name.size() - budgetPrefix.size() - budgetSuffix.size()));
}

// A name `rejectedCopyName` gives a copy of a state file.
bool isRejectedCopyName(std::string_view name) {
    for (int copy = 1; copy <= rejectedCopyLimit; ++copy) {
        // A suffix built from an empty base is exactly the part a copy adds to a state name, tried
        // for each number from 1 to `rejectedCopyLimit`.
        const std::string suffix = rejectedCopyName("", copy);
        if (name.ends_with(suffix) &&
            isStateFileName(name.substr(0, name.size() - suffix.size()))) {
            return true;
        }
    }
    return false;
}

bool isLowerHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isOwnRegularFile(int directory, const char* name) {
    struct stat status {};
    // With AT_SYMLINK_NOFOLLOW a symbolic link reports itself, so S_ISREG fails and a link is
    // never counted as stale; a failed fstatat or another owner also gives false.
    return ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

}  // namespace

bool isSaveTemporaryName(std::string_view name) {
    if (!name.ends_with(temporarySuffix)) {
        return false;
    }
    name.remove_suffix(temporarySuffix.size());
    // The length check keeps the index of the '.' in range; the token must be exactly
    // `temporaryTokenLength` lower-hex digits, with a '.' right before them.
    if (name.size() <= temporaryTokenLength ||
        name[name.size() - temporaryTokenLength - 1] != '.' ||
        !isLowerHex(name.substr(name.size() - temporaryTokenLength))) {
        return false;
    }
    name.remove_suffix(temporaryTokenLength + 1);
    return isStateFileName(name) || isRejectedCopyName(name);
}

void removeStaleTemporaries(const fs::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    // Once fdopendir succeeds the listing owns the descriptor and closedir closes it; only when it
    // fails must the descriptor be closed here.
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return;
    }
    // Names are gathered before any is removed, since POSIX leaves it unspecified whether readdir
    // returns entries that change during the listing.
    std::vector<std::string> stale;
    while (const dirent* item = ::readdir(listing)) {
        if (isSaveTemporaryName(item->d_name) && isOwnRegularFile(descriptor, item->d_name)) {
            stale.emplace_back(item->d_name);
        }
    }
    // Removing a name never follows a link.
    for (const std::string& name : stale) {
        ::unlinkat(descriptor, name.c_str(), 0);
    }
    ::closedir(listing);
}

std::optional<std::string> unsafeDirectoryReason(const fs::path& directory) {
    const std::string shown = Utf8::singleLine(directory.string());
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return "cannot use the state directory " + shown;
    }
    if (status.st_uid != ::geteuid()) {
        return "the state directory " + shown +
               " belongs to another user; choose a directory of your own";
    }
    // Example: mode 0775 has S_IWGRP set and is refused, while 0755 passes.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "the state directory " + shown +
               " can be written by other users; let only its owner write it (chmod go-w)";
    }
    return std::nullopt;
}

}  // namespace tollward::Persistence

/*
 * Lists the state directory through one descriptor opened on it. scan walks the entries with
 * readdir, entryAt reads each entry's metadata relative to that descriptor without following
 * links, and classify labels it by name alone. The list comes back sorted by name, and totalBytes
 * sums the sizes, stopping at the 64-bit maximum instead of wrapping.
 */
#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward::StateDirectoryReport {
namespace {

// The state files, and the lock every running program holds beside them.
constexpr std::array<std::string_view, 8> knownFileNames{
    Persistence::settingsFile,     Persistence::ledgerFile,   Persistence::budgetFile,
    Persistence::suspendedFile,    Persistence::livenessFile, Persistence::enforcementHistoryFile,
    Persistence::explanationsFile, Persistence::lockFile,
};

// One regular file of the directory, read without following a link; absent for everything else
// (links, folders, pipes and the like) and for an entry that cannot be read.
std::optional<StateFileEntry> entryAt(int directory, const char* name) {
    // With AT_SYMLINK_NOFOLLOW, fstatat describes a link itself rather than its target, so S_ISREG
    // rejects links as well as folders, pipes and other special files.
    struct stat status {};
    if (::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    // Seconds and nanoseconds are joined into one fractional Unix time; for example, 1700000000 s
    // and 500000000 ns give 1700000000.5.
    const double modified = static_cast<double>(status.st_mtim.tv_sec) +
                            static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
    // A negative st_size is reported as 0 bytes.
    return StateFileEntry{
        .name = name,
        .byteCount = status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size),
        .modifiedAt = Date::fromUnixTime(modified),
        .kind = classify(name),
    };
}

}  // namespace

std::vector<StateFileEntry> scan(const std::filesystem::path& directory) {
    std::vector<StateFileEntry> entries;
    // O_DIRECTORY makes open fail on anything but a directory, and any failure gives the empty
    // list. O_CLOEXEC keeps the descriptor out of child processes.
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return entries;
    }
    // On success the listing takes over the descriptor, and closedir later closes both. Only when
    // fdopendir fails must the descriptor be closed by hand.
    DIR* listing = ::fdopendir(descriptor);
    if (listing == nullptr) {
        ::close(descriptor);
        return entries;
    }
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name = item->d_name;
        // readdir also returns the self and parent entries, which are not files of the directory.
        if (name == "." || name == "..") {
            continue;
        }
        // The lookup goes by name against the open descriptor rather than through a joined path,
        // so it stays inside the directory that was listed.
        if (auto entry = entryAt(descriptor, item->d_name)) {
            entries.push_back(std::move(*entry));
        }
    }
    ::closedir(listing);
    // readdir returns entries in no set order. Comparing std::string names compares bytes, so
    // "B.log" sorts before "a.log".
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

StateFileKind classify(std::string_view fileName) {
    // This test runs first, so "budget-a.json.tmp" counts as temporary, not as a profile budget.
    if (fileName.ends_with(".tmp")) {
        return StateFileKind::temporary;
    }
    if (std::find(knownFileNames.begin(), knownFileNames.end(), fileName) != knownFileNames.end()) {
        return StateFileKind::known;
    }
    if (fileName.starts_with("budget-") && fileName.ends_with(".json")) {
        return StateFileKind::profileBudget;
    }
    if (fileName.ends_with(".log")) {
        return StateFileKind::log;
    }
    return StateFileKind::unknown;
}

std::uint64_t totalBytes(const std::vector<StateFileEntry>& entries) noexcept {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t total = 0;
    for (const auto& entry : entries) {
        // The sum is checked against the remaining headroom before adding, so it saturates instead
        // of wrapping. With total at max − 10, an entry of 20 bytes gives max.
        total = entry.byteCount > largest - total ? largest : total + entry.byteCount;
    }
    return total;
}

}  // namespace tollward::StateDirectoryReport

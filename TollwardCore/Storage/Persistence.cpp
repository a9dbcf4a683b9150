#include "TollwardCore/Storage/Persistence.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "TollwardCore/Foundation/Utf8.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"

namespace tollward::Persistence {

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 3> testEnvironmentKeys = {
    "XCTestConfigurationFilePath", "XCTestBundlePath", "XCTestSessionIdentifier"};

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::string> environmentValue(const char* key) {
    const char* value = getenv(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<fs::path> homeDirectory() {
    if (auto home = environmentValue("HOME"); home && !home->empty()) {
        return *home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return fs::path(found->pw_dir);
    }
    return std::nullopt;
}

fs::path temporaryDirectory() {
    if (auto value = environmentValue("TMPDIR"); value && !value->empty()) {
        return *value;
    }
    return "/tmp";
}

// Where per-user data lives; absent when the user has no known home.
std::optional<fs::path> applicationSupportDirectory() {
    if (auto value = environmentValue("XDG_DATA_HOME"); value && fs::path(*value).is_absolute()) {
        return fs::path(*value);
    }
    const auto home = homeDirectory();
    if (!home) {
        return std::nullopt;
    }
    return *home / ".local" / "share";
}

bool isTransient(const fs::path& directory) {
    return directory.filename().string().starts_with(transientDirectoryPrefix);
}

bool isUsablePrivateDirectory(const fs::path& directory) {
    struct stat status {};
    return lstat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid();
}

// A directory that may be used as it is: per-process ones must be our own real directory.
bool isTrusted(const fs::path& directory) {
    return !isTransient(directory) || isUsablePrivateDirectory(directory);
}

// Creates the directory owner-only, and each missing folder on the way; true when it exists
// afterwards in some form, which the caller checks.
bool makeDirectory(const fs::path& directory) {
    if (::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    const bool parentMissing = errno == ENOENT;
    const fs::path parent = directory.parent_path();
    if (!parentMissing || parent.empty() || parent == directory || !makeDirectory(parent)) {
        return false;
    }
    return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

// Creates the directory owner-only when it is missing; an existing one is used as it is.
bool prepare(const fs::path& directory) {
    if (isTransient(directory)) {
        return preparePrivateDirectory(directory);
    }
    std::error_code error;
    return makeDirectory(directory) && fs::is_directory(directory, error);
}

bool writeAll(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// 64 random bits in hexadecimal, so that nobody can plant a file under the name beforehand.
std::optional<std::string> randomToken() {
    std::array<unsigned char, temporaryTokenLength / 2> bytes{};
    ssize_t count = -1;
    do {
        count = ::getrandom(bytes.data(), bytes.size(), 0);
    } while (count < 0 && errno == EINTR);
    if (count != static_cast<ssize_t>(bytes.size())) {
        return std::nullopt;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0x0f];
    }
    return token;
}

struct TemporaryFile {
    fs::path path;
    int descriptor = -1;
};

// A new owner-only file "<name>.<random>.tmp": never an existing file, never through a link.
std::optional<TemporaryFile> createTemporary(const fs::path& directory, std::string_view name) {
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const auto token = randomToken();
        if (!token) {
            return std::nullopt;
        }
        fs::path path = directory / (std::string(name) + "." + *token);
        path += temporarySuffix;
        const int descriptor = ::open(
            path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (descriptor >= 0) {
            return TemporaryFile{std::move(path), descriptor};
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// 0 when the contents are on the disk, else the errno of the first step that failed.
int writeAndClose(int descriptor, std::string_view contents) {
    const int error = writeAll(descriptor, contents) && ::fsync(descriptor) == 0 ? 0 : errno;
    if (::close(descriptor) != 0 && error == 0) {
        return errno;
    }
    return error;
}

// Makes a rename inside the directory survive a power loss.
void syncDirectory(const fs::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

std::string shown(const fs::path& path) {
    return Utf8::singleLine(path.string());
}

std::string reasonOf(int error) {
    return std::generic_category().message(error);
}

// The paths no save may replace in this run: a read failed for a passing reason, or a rejected
// file could not be kept, so the file may hold what nothing else does. Each keeps why, and
// whether a skipped save was logged yet. Also the paths whose last save failed, so that a failure
// is logged once until a save succeeds. Saves run on a background thread too.
struct Holds {
    struct Hold {
        std::string reason;
        bool logged = false;
    };
    std::mutex lock;
    std::map<fs::path, Hold> paths;
    std::set<fs::path> failing;
};

Holds& holds() {
    static Holds instance;
    return instance;
}

// A hold said in the log already skips its first save in silence.
void hold(const fs::path& path, std::string reason, bool logged = false) {
    Holds& h = holds();
    const std::lock_guard guard(h.lock);
    h.paths.try_emplace(path, Holds::Hold{std::move(reason), logged});
}

void release(const fs::path& path) {
    Holds& h = holds();
    const std::lock_guard guard(h.lock);
    h.paths.erase(path);
}

// Why a save of the path must be skipped, logged the first time; absent when it may go ahead.
SaveFailure skipsSave(const fs::path& path) {
    Holds& h = holds();
    const std::lock_guard guard(h.lock);
    const auto found = h.paths.find(path);
    if (found == h.paths.end()) {
        return std::nullopt;
    }
    if (!std::exchange(found->second.logged, true)) {
        TollwardLog::storage.info("not saving " + shown(path) + ": " + found->second.reason +
                                  ", so it is left as it is");
    }
    return found->second.reason;
}

// Says why the save failed, once until a save of the path succeeds.
SaveFailure saveFailed(const fs::path& path, std::string reason) {
    Holds& h = holds();
    const std::lock_guard guard(h.lock);
    if (h.failing.insert(path).second) {
        TollwardLog::storage.error("cannot save " + shown(path) + ": " + reason +
                                   "; the file is left as it was");
    }
    return reason;
}

void saveSucceeded(const fs::path& path) {
    Holds& h = holds();
    const std::lock_guard guard(h.lock);
    h.failing.erase(path);
}

// Renames without ever replacing an existing name; false with errno set otherwise (EEXIST when
// `to` is taken).
bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without that flag: a new link never replaces a name either.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// No save may replace a rejected file of which no copy could be kept.
void holdRejected(const fs::path& path, const std::string& reason) {
    TollwardLog::storage.error("cannot keep the rejected " + shown(path) + ": " + reason +
                               "; it is left in place and not saved over");
    hold(path, "no copy of it could be kept when it was rejected", true);
}

void logNoRoomForRejected(std::string_view name, const fs::path& directory) {
    TollwardLog::storage.error("cannot keep another rejected copy of " + shown(directory / name) +
                               ": all " + std::to_string(rejectedCopyLimit) + " are taken");
}

// A file that cannot be read cannot be copied: it is moved out of the next save's way instead.
// With every copy's name taken it stays, and the next save replaces it; one that cannot be moved
// for any other reason is held in place.
void moveAside(std::string_view name, const fs::path& directory) {
    const fs::path path = directory / name;
    for (int copy = 1; copy <= rejectedCopyLimit; ++copy) {
        if (renameWithoutReplacing(path, directory / rejectedCopyName(name, copy))) {
            syncDirectory(directory);
            return;
        }
        if (errno != EEXIST) {
            holdRejected(path, "it could not be moved aside: " + reasonOf(errno));
            return;
        }
    }
    logNoRoomForRejected(name, directory);
}

enum class Outcome { read, missing, setAside, passingFailure };

struct Attempt {
    Outcome outcome;
    std::string contents;
    // The errno of a passing failure.
    int error = 0;
};

// A file that is no regular file of this user within `limit` bytes does not belong in a state
// file's place.
bool mustSetAside(const struct stat& status, std::size_t limit) {
    return !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_size < 0 ||
           static_cast<std::uintmax_t>(status.st_size) > limit;
}

// What an `open` error means for the file at `path`; `stat` follows a link as `open` does.
Outcome outcomeOfOpenError(const fs::path& path, std::size_t limit, int error) {
    if (error == ENOENT) {
        return Outcome::missing;
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return Outcome::missing;
        }
        // A loop of links stays a loop: it would hold the name for ever.
        return errno == ELOOP ? Outcome::setAside : Outcome::passingFailure;
    }
    return mustSetAside(status, limit) ? Outcome::setAside : Outcome::passingFailure;
}

// The whole file when it is a regular file of this user of at most `limit` bytes: no more than
// that plus one byte is ever read, so a device or a huge file cannot exhaust memory.
Attempt readOpened(int descriptor, std::size_t limit) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return {Outcome::passingFailure, {}, errno};
    }
    if (mustSetAside(status, limit)) {
        return {Outcome::setAside, {}};
    }
    std::string contents;
    std::array<char, 65536> buffer{};
    while (contents.size() <= limit) {
        const std::size_t wanted = std::min(buffer.size(), limit + 1 - contents.size());
        const ssize_t count = ::read(descriptor, buffer.data(), wanted);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {Outcome::passingFailure, {}, errno};
        }
        if (count == 0) {
            return {Outcome::read, std::move(contents)};
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return {Outcome::setAside, {}};
}

Attempt readFile(const fs::path& path, std::size_t limit) {
    // Without waiting: a pipe in a state file's place must not hold the caller for ever.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        return {outcomeOfOpenError(path, limit, error), {}, error};
    }
    auto attempt = readOpened(descriptor, limit);
    ::close(descriptor);
    return attempt;
}

// Whether the entry at `path` is a copy of exactly `contents`.
bool holdsText(const fs::path& path, const struct stat& status, std::string_view contents) {
    if (!S_ISREG(status.st_mode) ||
        static_cast<std::uintmax_t>(status.st_size) != contents.size()) {
        return false;
    }
    const int descriptor =
        ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const auto attempt = readOpened(descriptor, contents.size());
    ::close(descriptor);
    return attempt.outcome == Outcome::read && attempt.contents == contents;
}

struct Keeping {
    enum class Result { kept, taken, failed };
    Result result;
    // The errno of a failure.
    int error = 0;
};

// Keeps `contents` as `kept` unless that name is taken; a name that holds the same text already
// counts as kept.
Keeping keepAs(std::string_view contents, const std::string& kept, const fs::path& directory) {
    using Result = Keeping::Result;
    const fs::path path = directory / kept;
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        return {holdsText(path, status, contents) ? Result::kept : Result::taken};
    }
    const auto temporary = createTemporary(directory, kept);
    if (!temporary) {
        return {Result::failed, errno};
    }
    if (const int error = writeAndClose(temporary->descriptor, contents); error != 0) {
        ::unlink(temporary->path.c_str());
        return {Result::failed, error};
    }
    if (renameWithoutReplacing(temporary->path, path)) {
        syncDirectory(directory);
        return {Result::kept};
    }
    const Keeping keeping =
        errno == EEXIST ? Keeping{Result::taken} : Keeping{Result::failed, errno};
    ::unlink(temporary->path.c_str());
    return keeping;
}

}  // namespace

std::size_t sizeLimit(std::string_view name) noexcept {
    constexpr std::size_t mebibyte = 1024 * 1024;
    // An hour of 5 s buckets (720) with 500 apps in every one, names of 30 characters and two
    // pids each, is about 34 MB.
    if (name == ledgerFile) {
        return 64 * mebibyte;
    }
    // 200 cached answers of at most 64 KiB each.
    if (name == explanationsFile) {
        return 32 * mebibyte;
    }
    // Tens of thousands of rules, policies, paused processes or enforcement records.
    if (name == settingsFile || name == suspendedFile || name == enforcementHistoryFile) {
        return 8 * mebibyte;
    }
    // Watch time, and budgets of at most 400 days: a few kilobytes.
    return mebibyte;
}

std::string rejectedCopyName(std::string_view name, int copy) {
    std::string kept(name);
    if (copy > 1) {
        kept += '.';
        kept += std::to_string(copy);
    }
    kept += rejectedSuffix;
    return kept;
}

bool isRuntimeFileName(std::string_view name) noexcept {
    return name == lockFile || name.ends_with(temporarySuffix) || name.ends_with(rejectedSuffix);
}

fs::path resolveDirectory(const std::optional<std::string>& override, std::string_view processName,
                          bool isTestHost, const std::optional<fs::path>& applicationSupport,
                          const fs::path& temporary, std::int32_t pid) {
    if (override && !override->empty()) {
        return fs::path(*override);
    }
    if (processName == appProcessName && !isTestHost && applicationSupport) {
        return *applicationSupport / appProcessName;
    }
    return temporary / (std::string(transientDirectoryPrefix) + std::to_string(pid));
}

bool isTestHost(const std::function<bool(const char* key)>& hasEnvironmentKey,
                std::string_view processName) {
    for (const char* key : testEnvironmentKeys) {
        if (hasEnvironmentKey(key)) {
            return true;
        }
    }
    return processName == testRunnerProcessName || processName == "xctest" ||
           endsWith(processName, ".xctest") || endsWith(processName, "PackageTests");
}

bool isRunningInTestHost() {
    return isTestHost([](const char* key) { return getenv(key) != nullptr; },
                      OperatingSystem::processName());
}

const fs::path& directory() {
    static const fs::path resolved = resolveDirectory(
        environmentValue(std::string(stateDirectoryEnvironmentKey).c_str()),
        OperatingSystem::processName(), isRunningInTestHost(), applicationSupportDirectory(),
        temporaryDirectory(), static_cast<std::int32_t>(getpid()));
    return resolved;
}

fs::path realDirectory() {
    return resolveDirectory(std::nullopt, appProcessName, false, applicationSupportDirectory(),
                            temporaryDirectory(), static_cast<std::int32_t>(getpid()));
}

bool isPlainFileName(std::string_view name) noexcept {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool prepareDirectory(const fs::path& directory) {
    return prepare(directory);
}

bool preparePrivateDirectory(const fs::path& directory) {
    return makeDirectory(directory) && isUsablePrivateDirectory(directory);
}

SaveFailure save(const Json::Ordered& document, std::string_view name, const fs::path& directory) {
    return saveBytes(Json::dump(document), name, directory);
}

SaveFailure saveBytes(std::string_view contents, std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name)) {
        return "not a plain file name";
    }
    const fs::path path = directory / name;
    if (auto held = skipsSave(path)) {
        return held;
    }
    if (!prepare(directory)) {
        return saveFailed(path, "the state directory cannot be used");
    }
    const auto temporary = createTemporary(directory, name);
    if (!temporary) {
        return saveFailed(path, reasonOf(errno));
    }
    int error = writeAndClose(temporary->descriptor, contents);
    if (error == 0 && ::rename(temporary->path.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // A temporary file that is not installed is removed: no later save would reuse its name.
    if (error != 0) {
        ::unlink(temporary->path.c_str());
        return saveFailed(path, reasonOf(error));
    }
    syncDirectory(directory);
    saveSucceeded(path);
    return std::nullopt;
}

std::optional<std::string> read(std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name) || !isTrusted(directory)) {
        return std::nullopt;
    }
    const fs::path path = directory / name;
    auto attempt = readFile(path, sizeLimit(name));
    if (attempt.outcome == Outcome::passingFailure) {
        hold(path, "its last read failed");
        TollwardLog::storage.error("cannot read " + shown(path) + ": " + reasonOf(attempt.error) +
                                   "; it is left in place and not saved over");
        return std::nullopt;
    }
    release(path);
    if (attempt.outcome == Outcome::setAside) {
        moveAside(name, directory);
    }
    if (attempt.outcome != Outcome::read) {
        return std::nullopt;
    }
    return std::move(attempt.contents);
}

void keepRejected(std::string_view name, std::string_view contents, const fs::path& directory) {
    if (!isPlainFileName(name) || !isTrusted(directory) || !prepare(directory)) {
        return;
    }
    for (int copy = 1; copy <= rejectedCopyLimit; ++copy) {
        const Keeping keeping = keepAs(contents, rejectedCopyName(name, copy), directory);
        if (keeping.result == Keeping::Result::failed) {
            holdRejected(directory / name, "no copy could be kept: " + reasonOf(keeping.error));
        }
        if (keeping.result != Keeping::Result::taken) {
            return;
        }
    }
    logNoRoomForRejected(name, directory);
}

void remove(std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name) || !isTrusted(directory)) {
        return;
    }
    const fs::path path = directory / name;
    ::unlink(path.c_str());
    release(path);
}

}  // namespace tollward::Persistence

#include "TollwardCore/Storage/Persistence.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

#include "TollwardCore/Platform/OperatingSystem.hpp"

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

bool writeAndClose(int descriptor, std::string_view contents) {
    const bool written = writeAll(descriptor, contents) && ::fsync(descriptor) == 0;
    return (::close(descriptor) == 0) && written;
}

// Makes a rename inside the directory survive a power loss.
void syncDirectory(const fs::path& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// A file that cannot be read cannot be copied: it is moved out of the next save's way instead.
void moveAside(std::string_view name, const fs::path& directory) {
    const fs::path path = directory / name;
    fs::path kept = path;
    kept += rejectedSuffix;
    if (::rename(path.c_str(), kept.c_str()) == 0) {
        syncDirectory(directory);
    }
}

// The whole file when it is a regular file of this user of at most `limit` bytes: no more than
// that plus one byte is ever read, so a device or a huge file cannot exhaust memory.
std::optional<std::string> readOwnRegularFile(int descriptor, std::size_t limit) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || status.st_size < 0 ||
        static_cast<std::uintmax_t>(status.st_size) > limit) {
        return std::nullopt;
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
            return std::nullopt;
        }
        if (count == 0) {
            return contents;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return std::nullopt;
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

void save(const Json::Ordered& document, std::string_view name, const fs::path& directory) {
    saveBytes(Json::dump(document), name, directory);
}

void saveBytes(std::string_view contents, std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name) || !prepare(directory)) {
        return;
    }
    const auto temporary = createTemporary(directory, name);
    if (!temporary) {
        return;
    }
    // A temporary file that is not installed is removed: no later save would reuse its name.
    if (!writeAndClose(temporary->descriptor, contents) ||
        ::rename(temporary->path.c_str(), (directory / name).c_str()) != 0) {
        ::unlink(temporary->path.c_str());
        return;
    }
    syncDirectory(directory);
}

std::optional<std::string> read(std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name) || !isTrusted(directory)) {
        return std::nullopt;
    }
    const fs::path path = directory / name;
    // Without waiting: a pipe in a state file's place must not hold the caller for ever.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT) {
            moveAside(name, directory);
        }
        return std::nullopt;
    }
    auto contents = readOwnRegularFile(descriptor, sizeLimit(name));
    ::close(descriptor);
    if (!contents) {
        moveAside(name, directory);
    }
    return contents;
}

void keepRejected(std::string_view name, std::string_view contents, const fs::path& directory) {
    if (isPlainFileName(name) && isTrusted(directory)) {
        saveBytes(contents, std::string(name) + std::string(rejectedSuffix), directory);
    }
}

void remove(std::string_view name, const fs::path& directory) {
    if (!isPlainFileName(name) || !isTrusted(directory)) {
        return;
    }
    ::unlink((directory / name).c_str());
}

}  // namespace tollward::Persistence

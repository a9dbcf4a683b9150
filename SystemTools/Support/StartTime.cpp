/*
 * Turns a process's start, given in clock ticks after boot, into a UTC date that stays fixed, by
 * counting from a boot time read once per boot and kept in a file. `system` gathers the sources:
 * the boot id, a reader of `btime` from /proc/stat, and $XDG_RUNTIME_DIR when only this user can
 * write there. `pinnedBootTime` looks for a pin named after the boot id. When there is none, it
 * reads `btime`, writes a draft file and links it into place, removes the pins of earlier boots,
 * and reads the pin back so that concurrent writers agree. `text` adds the start's whole seconds
 * to that time and formats the result.
 */
#include "SystemTools/Support/StartTime.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string_view>
#include <system_error>

#include "SystemTools/Support/ProcFile.hpp"

namespace tollward::tools::StartTime {

namespace {

constexpr std::string_view pinPrefix = "tollward-boot-time-";

// A boot id as the kernel writes it (a UUID): safe to put in a file name.
bool isBootId(std::string_view id) {
    // The id becomes part of a file name, so only hex digits and hyphens are let in: no slash can
    // lead out of the directory, and no '.' can make it look like a draft.
    return !id.empty() && id.size() <= 64 &&
           id.find_first_not_of("0123456789abcdef-") == std::string_view::npos;
}

std::optional<std::int64_t> number(std::string_view text) {
    // /proc and the pin end their numbers with "\n", so trailing newlines and spaces are dropped:
    // "1700000000\n" gives 1700000000, while "17x" or an empty text gives nothing.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A directory that exists, belongs to this user and that no one else may write to.
bool isPrivateDirectory(const std::filesystem::path& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link that points to a directory is refused
    // rather than followed.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The pin's value when the file is a small regular file of this user's.
std::optional<std::int64_t> readPin(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    char text[32];
    ssize_t count = -1;
    // The size bound keeps a whole pin inside the 32-byte buffer; a larger file, another user's
    // file or anything that is not a regular file reads as no pin, and O_NOFOLLOW above refuses a
    // link.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size < static_cast<off_t>(sizeof text)) {
        count = ::read(fd, text, sizeof text);
    }
    ::close(fd);
    if (count <= 0) {
        return std::nullopt;
    }
    return number(std::string_view(text, static_cast<std::size_t>(count)));
}

// Writes the pin unless one is there already: the first writer of a boot wins, and everyone
// reads what it wrote.
void writePin(const std::filesystem::path& file, std::int64_t bootTime) {
    // The pid suffix gives each concurrent writer its own draft, and O_EXCL refuses a name that
    // already exists.
    const std::filesystem::path draft = file.string() + "." + std::to_string(::getpid());
    const int fd =
        ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const std::string text = std::to_string(bootTime) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    // link fails when the pin already exists, so the first complete pin stays in place; a draft
    // whose write fell short never gets the pin's name, and the draft is unlinked in every case.
    if (written) {
        ::link(draft.c_str(), file.c_str());
    }
    ::unlink(draft.c_str());
}

// The pins of earlier boots name nothing any more.
void removeOtherPins(const std::filesystem::path& directory, const std::string& current) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // Names holding a '.' are drafts, which another process may still be writing, so they are
        // left alone.
        if (name.starts_with(pinPrefix) && name != current && name.find('.') == std::string::npos) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

std::optional<std::int64_t> kernelBootTime() {
    const auto stat = ProcFile::read("/proc/stat");
    if (!stat) {
        return std::nullopt;
    }
    std::istringstream lines(*stat);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("btime ")) {
            // "btime " is six characters long, so the number starts at offset 6.
            return number(std::string_view(line).substr(6));
        }
    }
    return std::nullopt;
}

}  // namespace

Sources system() {
    Sources sources{[] { return ProcFile::readLine("/proc/sys/kernel/random/boot_id"); },
                    kernelBootTime, std::nullopt};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/' && isPrivateDirectory(runtime)) {
        sources.pinDirectory = std::filesystem::path(runtime);
    }
    return sources;
}

std::optional<std::int64_t> pinnedBootTime(const Sources& sources) {
    const auto id = sources.bootId ? sources.bootId() : std::nullopt;
    // Without a readable, well-formed id or a pin directory, the current `btime` is returned
    // unpinned.
    if (!id || !isBootId(*id) || !sources.pinDirectory) {
        return sources.btime();
    }
    const std::string name = std::string(pinPrefix) + *id;
    const std::filesystem::path file = *sources.pinDirectory / name;
    if (const auto kept = readPin(file)) {
        return kept;
    }
    const auto bootTime = sources.btime();
    if (!bootTime) {
        return std::nullopt;
    }
    writePin(file, *bootTime);
    removeOtherPins(*sources.pinDirectory, name);
    // Reading back returns the value of whichever writer linked first; `btime` as read now is used
    // only when the pin cannot be read.
    return readPin(file).value_or(*bootTime);
}

std::optional<std::string> text(std::uint64_t startTicks, long ticksPerSecond,
                                const Sources& sources) {
    const auto bootTime = pinnedBootTime(sources);
    if (!bootTime || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    // Ticks are cut down to whole seconds before they are added: at 100 ticks per second, 12345
    // ticks add 123 seconds.
    const auto started = static_cast<std::time_t>(
        *bootTime +
        static_cast<std::int64_t>(startTicks / static_cast<std::uint64_t>(ticksPerSecond)));
    std::tm utc{};
    char formatted[64];
    // strftime returns 0 when the text does not fit in 64 bytes, and that counts as no result; %e
    // pads a one-digit day with a space.
    if (::gmtime_r(&started, &utc) == nullptr ||
        std::strftime(formatted, sizeof formatted, "%a %b %e %H:%M:%S %Y", &utc) == 0) {
        return std::nullopt;
    }
    return std::string(formatted);
}

}  // namespace tollward::tools::StartTime

#include "SystemTools/Support/ProcessInfo.hpp"

#include "SystemTools/Support/ProcFile.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <sstream>

namespace tollward::tools {

namespace {

template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The first `limit` words of the text, or all of them.
std::vector<std::string_view> words(std::string_view text, std::size_t limit = SIZE_MAX) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size() && result.size() < limit) {
        const std::size_t start = text.find_first_not_of(" \t\n", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        result.push_back(text.substr(start, end - start));
        at = end;
    }
    return result;
}

// PF_KTHREAD among the flags of /proc/<pid>/stat.
constexpr std::uint32_t kernelThreadFlag = 0x00200000;

std::string procPath(std::int32_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The ids that name the entries of a /proc directory, ascending.
std::vector<std::int32_t> idsIn(const char* path) {
    std::vector<std::int32_t> ids;
    DIR* directory = opendir(path);
    if (directory == nullptr) {
        return ids;
    }
    while (const dirent* entry = readdir(directory)) {
        if (const auto id = parsePid(entry->d_name)) {
            ids.push_back(*id);
        }
    }
    closedir(directory);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The target of an "exe" link of /proc, or nothing when it cannot be read.
std::optional<std::string> executableAt(const std::string& link) {
    // The kernel writes no link target longer than PATH_MAX - 1 bytes.
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<std::int32_t> parsePid(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto pid = number<std::int32_t>(text);
    if (!pid || *pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

std::optional<ProcessInfo> ProcessInfo::parse(std::int32_t pid, std::string_view stat,
                                              std::uint32_t uid) {
    // The name sits in parentheses and may itself hold ")" or spaces: it ends at the last ")".
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    // fields[0] is the state; ppid, pgrp, the flags and starttime follow at fixed places.
    const auto fields = words(stat.substr(close + 1), 20);
    if (fields.size() < 20) {
        return std::nullopt;
    }
    const auto ppid = number<std::int32_t>(fields[1]);
    const auto pgid = number<std::int32_t>(fields[2]);
    const auto start = number<std::uint64_t>(fields[19]);
    if (!ppid || !pgid || !start) {
        return std::nullopt;
    }
    ProcessInfo info;
    info.pid = pid;
    info.ppid = *ppid;
    info.pgid = *pgid;
    info.uid = uid;
    info.startTicks = *start;
    const auto flags = number<std::uint32_t>(fields[6]);
    info.isKernelThread = flags && (*flags & kernelThreadFlag) != 0;
    info.mainThreadEnded = fields[0] == "Z";
    info.name = std::string(stat.substr(open + 1, close - open - 1));
    return info;
}

std::optional<ProcessInfo> ProcessInfo::parse(std::int32_t pid, std::string_view stat,
                                              std::string_view status) {
    std::optional<std::uint32_t> uid;
    std::istringstream lines{std::string(status)};
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Uid:")) {
            const auto ids = words(std::string_view(line).substr(4));
            if (ids.size() >= 2) {
                uid = number<std::uint32_t>(ids[1]);
            }
            break;
        }
    }
    if (!uid) {
        return std::nullopt;
    }
    return parse(pid, stat, *uid);
}

std::optional<ProcessInfo> ProcessInfo::read(std::int32_t pid) {
    // The owner of /proc/<pid> is the effective user, even of a process that forbids
    // inspection; far cheaper than having the kernel write out /proc/<pid>/status.
    struct stat directory {};
    if (::stat(procPath(pid, "").c_str(), &directory) != 0) {
        return std::nullopt;
    }
    const auto stat = ProcFile::read(procPath(pid, "stat"));
    if (!stat) {
        return std::nullopt;
    }
    return parse(pid, *stat, directory.st_uid);
}

std::vector<std::int32_t> ProcessInfo::allPids() {
    return idsIn("/proc");
}

std::vector<std::int32_t> ProcessInfo::otherThreads(std::int32_t pid) {
    auto threads = idsIn(procPath(pid, "task").c_str());
    std::erase(threads, pid);
    return threads;
}

std::string ProcessInfo::command(const std::optional<std::string>& executable,
                                 std::string_view name) {
    if (executable && !executable->empty()) {
        // An executable replaced on disk (an update) keeps its path for the user.
        constexpr std::string_view deleted = " (deleted)";
        return executable->ends_with(deleted)
                   ? executable->substr(0, executable->size() - deleted.size())
                   : *executable;
    }
    std::string shortName = "[";
    shortName.append(name).push_back(']');
    return shortName;
}

std::string ProcessInfo::command() const {
    if (isKernelThread) {
        return command(std::nullopt, name);  // it has no executable
    }
    auto executable = executableAt(procPath(pid, "exe"));
    if (!executable && mainThreadEnded) {
        // With its main thread the process let go of its own link; its other threads keep theirs.
        for (const std::int32_t thread : otherThreads(pid)) {
            executable = executableAt(procPath(pid, "task/") + std::to_string(thread) + "/exe");
            if (executable) {
                break;
            }
        }
    }
    return command(executable, name);
}

std::string ProcessInfo::arguments(const std::optional<std::string>& commandLine,
                                   std::string_view name) {
    if (!commandLine || commandLine->empty()) {
        std::string shortName = "(";
        shortName.append(name).push_back(')');
        return shortName;
    }
    // Each argument ends in a NUL.
    std::string joined = commandLine->ends_with('\0')
                             ? commandLine->substr(0, commandLine->size() - 1)
                             : *commandLine;
    std::replace(joined.begin(), joined.end(), '\0', ' ');
    return joined;
}

std::string ProcessInfo::arguments() const {
    return arguments(ProcFile::read(procPath(pid, "cmdline")), name);
}

}  // namespace tollward::tools

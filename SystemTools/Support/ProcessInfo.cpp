#include "SystemTools/Support/ProcessInfo.hpp"

#include "SystemTools/Support/ProcFile.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <system_error>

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

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (at < text.size()) {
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

std::string procPath(std::int32_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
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
                                              std::string_view status) {
    // The name sits in parentheses and may itself hold ")" or spaces: it ends at the last ")".
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    const auto fields = words(stat.substr(close + 1));
    // fields[0] is the state; ppid, pgrp and starttime follow at fixed places.
    if (fields.size() < 20) {
        return std::nullopt;
    }
    const auto ppid = number<std::int32_t>(fields[1]);
    const auto pgid = number<std::int32_t>(fields[2]);
    const auto start = number<std::uint64_t>(fields[19]);
    if (!ppid || !pgid || !start) {
        return std::nullopt;
    }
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
    ProcessInfo info;
    info.pid = pid;
    info.ppid = *ppid;
    info.pgid = *pgid;
    info.uid = *uid;
    info.startTicks = *start;
    info.name = std::string(stat.substr(open + 1, close - open - 1));
    return info;
}

std::optional<ProcessInfo> ProcessInfo::read(std::int32_t pid) {
    const auto stat = ProcFile::read(procPath(pid, "stat"));
    const auto status = ProcFile::read(procPath(pid, "status"));
    if (!stat || !status) {
        return std::nullopt;
    }
    return parse(pid, *stat, *status);
}

std::vector<std::int32_t> ProcessInfo::allPids() {
    std::vector<std::int32_t> pids;
    DIR* directory = opendir("/proc");
    if (directory == nullptr) {
        return pids;
    }
    while (const dirent* entry = readdir(directory)) {
        if (const auto pid = parsePid(entry->d_name)) {
            pids.push_back(*pid);
        }
    }
    closedir(directory);
    std::sort(pids.begin(), pids.end());
    return pids;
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
    std::error_code error;
    const auto target = std::filesystem::read_symlink(procPath(pid, "exe"), error);
    return command(error ? std::nullopt : std::optional(target.string()), name);
}

}  // namespace tollward::tools

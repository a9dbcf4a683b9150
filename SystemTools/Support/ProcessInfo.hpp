#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollward::tools {

// What /proc tells about one process.
struct ProcessInfo {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::int32_t pgid = 0;
    std::uint32_t uid = 0;         // effective user
    std::uint64_t startTicks = 0;  // clock ticks after boot
    std::string name;              // the kernel's short name (at most 15 bytes)
    bool isKernelThread = false;
    // A zombie: its main thread has ended, and maybe every other with it.
    bool mainThreadEnded = false;

    // The process as /proc/<pid>/stat and /proc/<pid>/status describe it, or nothing when
    // either text is not readable (the process ended, or the text has another shape).
    [[nodiscard]] static std::optional<ProcessInfo> parse(std::int32_t pid, std::string_view stat,
                                                          std::string_view status);
    // The same from /proc/<pid>/stat and the effective user.
    [[nodiscard]] static std::optional<ProcessInfo> parse(std::int32_t pid, std::string_view stat,
                                                          std::uint32_t uid);
    [[nodiscard]] static std::optional<ProcessInfo> read(std::int32_t pid);

    // Every process id in /proc, ascending.
    [[nodiscard]] static std::vector<std::int32_t> allPids();
    // The ids of the process's threads other than its main one, ascending.
    [[nodiscard]] static std::vector<std::int32_t> otherThreads(std::int32_t pid);

    // What the process table shows for the process: the full path of its executable (through
    // a live thread where the main thread has ended), or where that cannot be read (a kernel
    // thread, a process that has ended, one of another user or one that forbids inspection)
    // its short name in brackets, "[name]". Never the command line, which the process sets to
    // anything: another user could pass it off as a system path.
    [[nodiscard]] std::string command() const;
    // The same from the target of /proc/<pid>/exe (absent when unreadable) and the short name.
    [[nodiscard]] static std::string command(const std::optional<std::string>& executable,
                                             std::string_view name);

    // The process's arguments joined by spaces, as macOS `ps -o command=` prints them, or its
    // short name in parentheses where it has none to show (a kernel thread, a zombie). What
    // the process says of itself: it may have rewritten them.
    [[nodiscard]] std::string arguments() const;
    // The same from the text of /proc/<pid>/cmdline (absent when unreadable) and the short name.
    [[nodiscard]] static std::string arguments(const std::optional<std::string>& commandLine,
                                               std::string_view name);
};

// A positive process id written in plain decimal, as a command line gives it.
[[nodiscard]] std::optional<std::int32_t> parsePid(std::string_view text);

}  // namespace tollward::tools

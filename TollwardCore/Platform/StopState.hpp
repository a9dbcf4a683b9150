#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a process is stopped, or may still take a stop sent to it, as the files of /proc tell.
// A thread that is stopped or traced holds a stop, and so does one in uninterruptible sleep,
// which a stop sent to it waits out.
namespace tollward::StopState {

// From a /proc/<pid>/status text: its main thread holds a stop, or a SIGSTOP is pending for it
// or its process (a mask that cannot be read may hold one). Absent without a "State:" line.
[[nodiscard]] std::optional<bool> shown(std::string_view status);

// From a /proc/<pid>/status text: its main thread is stopped by a stop signal ("T"), as a user's
// Ctrl+Z or kill -STOP leaves it. A tracer's stop ("t") is not: a traced process takes one at
// each system call it makes while it runs. Absent without a "State:" line.
[[nodiscard]] std::optional<bool> stopped(std::string_view status);

// From a /proc/<pid>/status text: its main thread has ended ("Z"), while other threads of it
// may run on.
[[nodiscard]] bool mainThreadEnded(std::string_view status);

// From a /proc/<pid>/task/<tid>/stat text: the thread holds a stop. Absent for other text.
[[nodiscard]] std::optional<bool> threadHolds(std::string_view stat);

// From the /proc/<pid>/task/<tid>/stat texts of a process's threads: there is a live one, and
// every live one is stopped by a stop signal, as `stopped` reads it. Threads that ended, and
// texts that tell no state, are left out.
[[nodiscard]] bool liveThreadsStopped(const std::vector<std::string>& stats);

}  // namespace tollward::StopState

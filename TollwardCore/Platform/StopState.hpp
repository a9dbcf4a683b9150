#pragma once

#include <optional>
#include <string_view>

// Whether a process is stopped, or may still take a stop sent to it, as the files of /proc tell.
// A thread that is stopped or traced holds a stop, and so does one in uninterruptible sleep,
// which a stop sent to it waits out.
namespace tollward::StopState {

// From a /proc/<pid>/status text: its main thread holds a stop, or a SIGSTOP is pending for it
// or its process (a mask that cannot be read may hold one). Absent without a "State:" line.
[[nodiscard]] std::optional<bool> shown(std::string_view status);

// From a /proc/<pid>/status text: its main thread is stopped, by a stop signal ("T") or by a
// tracer ("t"). Absent without a "State:" line.
[[nodiscard]] std::optional<bool> stopped(std::string_view status);

// From a /proc/<pid>/task/<tid>/stat text: the thread holds a stop. Absent for other text.
[[nodiscard]] std::optional<bool> threadHolds(std::string_view stat);

}  // namespace tollward::StopState

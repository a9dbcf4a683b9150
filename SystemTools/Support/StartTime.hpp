#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// When a process started, as `ps -o lstart=` prints it. The text must stay the same for the
// whole life of the process, since it tells a paused process from a later holder of its pid:
// so it is printed in UTC, and counted from a boot time pinned once per boot. The kernel's own
// boot time (`btime`) is worked out from the wall clock at every read, so a clock stepped by
// NTP or by hand would move it.
namespace tollward::tools::StartTime {

// Where the boot time comes from.
struct Sources {
    // The boot's identity (/proc/sys/kernel/random/boot_id).
    std::function<std::optional<std::string>()> bootId;
    // The boot time as the kernel gives it now, in seconds since the epoch (/proc/stat).
    std::function<std::optional<std::int64_t>()> btime;
    // Where the pinned boot time may be kept: a directory only this user can write. Absent:
    // nowhere, and `btime` is used as read.
    std::optional<std::filesystem::path> pinDirectory;
};

// This system's: the pin is kept in $XDG_RUNTIME_DIR when that is a directory of this user's
// alone.
[[nodiscard]] Sources system();

// The first `btime` read in this boot, kept in a file named after the boot; `btime` as read
// now where nothing can be kept.
[[nodiscard]] std::optional<std::int64_t> pinnedBootTime(const Sources& sources);

// "Mon Apr  1 09:12:33 2024" in UTC for a process that started `startTicks` clock ticks after
// the pinned boot time.
[[nodiscard]] std::optional<std::string> text(std::uint64_t startTicks, long ticksPerSecond,
                                              const Sources& sources);

}  // namespace tollward::tools::StartTime

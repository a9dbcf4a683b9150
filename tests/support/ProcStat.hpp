#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tollward::testing {

// Fields 3 to 6 of /proc/<pid>/stat.
struct ProcStat {
    char state;
    long ppid;
    long group;
    long session;

    // Absent when the process is gone or its text unreadable.
    [[nodiscard]] static std::optional<ProcStat> of(const std::string& pid);
    // The running members of the process group; a zombie awaiting its reaper runs no more.
    [[nodiscard]] static int groupMembers(std::int32_t group);
};

}  // namespace tollward::testing

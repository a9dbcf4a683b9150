#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tollward {

// One row of the process table.
struct ProcessEntry {
    std::int32_t pid = 0;
    // The effective user; 0 is root.
    std::uint32_t uid = 0;
    std::int32_t pgid = 0;
    // The executable's full path for a process started from a file.
    std::string command;

    ProcessEntry() = default;
    ProcessEntry(std::int32_t pidValue, std::uint32_t uidValue, std::string commandValue,
                 std::int32_t pgidValue)
        : pid(pidValue), uid(uidValue), pgid(pgidValue), command(std::move(commandValue)) {}

    bool operator==(const ProcessEntry&) const = default;
};

}  // namespace tollward

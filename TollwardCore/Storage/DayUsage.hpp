#pragma once

#include <cstdint>
#include <string>

namespace tollward {

// The bytes counted on one calendar day, keyed "yyyy-MM-dd".
struct DayUsage {
    std::string day;
    std::uint64_t bytes = 0;

    bool operator==(const DayUsage&) const = default;
};

}  // namespace tollward

#pragma once

#include <cstdint>

namespace tollward {

// The program's own memory and thread count.
struct ProcessMetrics {
    std::uint64_t residentBytes = 0;
    std::uint64_t footprintBytes = 0;
    std::int32_t threadCount = 0;

    bool operator==(const ProcessMetrics&) const = default;
};

}  // namespace tollward

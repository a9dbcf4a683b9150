#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace tollward {

// One app's traffic in a window and the processes that carried it. Lists of them are sorted by
// bytes, largest first; equal byte counts come in no defined order.
struct AppUsage {
    std::string app;
    std::uint64_t bytes = 0;
    std::set<std::int32_t> pids;

    bool operator==(const AppUsage&) const = default;
};

}  // namespace tollward

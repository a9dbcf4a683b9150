#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Sampling/LivenessStats.hpp"

// What the watch-time row shows, decided without any widget.
namespace tollward::LivenessRowModel {

struct Peak {
    std::string appAndBytes;  // "<app> <bytes>"
    std::string ofThreshold;  // "of <threshold>"

    bool operator==(const Peak&) const = default;
};

struct Lines {
    std::optional<Peak> peak;  // only while the primary window has a peak of the last 7 days
    std::string symbol;
    std::string triggers;    // "<n> times" or "never triggered"
    std::string watchedFor;  // "tollwarding for <duration>"

    bool operator==(const Lines&) const = default;
};

inline constexpr std::string_view peakLabel = "Peak this week";

// `primaryWindowLabel` and `primaryThreshold` belong to the primary rule ("1min" and 0
// without one); `now` decides which peaks are still this week's.
[[nodiscard]] Lines lines(const LivenessStats& stats, std::string_view primaryWindowLabel,
                          std::uint64_t primaryThreshold, Date now);

}  // namespace tollward::LivenessRowModel

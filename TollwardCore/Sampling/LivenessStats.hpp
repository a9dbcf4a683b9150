#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

// What the program has done for the user: how long it has watched traffic, the biggest app per
// rule window in the last seven days, and how often a rule or always-block policy triggered.
struct LivenessStats {
    static constexpr double peakLifetimeSeconds = 604800.0;
    // A longer gap between sampled ticks means sampling paused, so it adds no watch time.
    static constexpr double longestCountedGapSeconds = 120.0;

    struct Peak {
        std::string app;
        std::uint64_t bytes = 0;
        std::string windowLabel;
        Date at;

        bool operator==(const Peak&) const = default;
    };

    double totalTollwardedSeconds = 0.0;
    // At most one per window label, in the order the labels were first recorded.
    std::vector<Peak> recentPeaks;
    std::int64_t triggerCount = 0;
    std::optional<Date> lastTriggerAt;

    // Adds the gap only when 0 < seconds < 120.
    void addTollwarded(double seconds);
    void recordTrigger(Date at);
    // Drops peaks more than seven days older than `at`, then keeps the window's peak unless it
    // already has at least as many bytes. Zero bytes change nothing.
    void record(const std::string& app, std::uint64_t bytes, const std::string& windowLabel,
                Date at);
    // The window's peak unless it is more than seven days older than `now`.
    [[nodiscard]] std::optional<Peak> peak(std::string_view windowLabel, Date now) const;

    // "<m>m", "<h>h <m>m" or "<d>d <h>h".
    [[nodiscard]] std::string tollwardedDurationText() const;
    // "never triggered" or "<n> times".
    [[nodiscard]] std::string triggerSummary() const;

    // The "liveness.json" document, keys in their documented order.
    [[nodiscard]] Json::Ordered toJson() const;
    // Absent when a value has the wrong type or a peak lacks a key.
    [[nodiscard]] static std::optional<LivenessStats> fromJson(const Json::Value& value);
    [[nodiscard]] static std::optional<LivenessStats> decode(std::string_view text);

    // Absent when the file is missing or rejected.
    [[nodiscard]] static std::optional<LivenessStats> load(
        const std::filesystem::path& directory = Persistence::directory());
    void save(const std::filesystem::path& directory = Persistence::directory()) const;

    bool operator==(const LivenessStats&) const = default;
};

}  // namespace tollward

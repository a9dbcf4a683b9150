#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Engine/Capabilities.hpp"
#include "TollwardCore/Sampling/AppUsage.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"

// What the panel's usage list shows, decided without any widget: the rule it measures
// against, the apps that get a row and the line that sums up the others.
namespace tollward::UsageListModel {

// The window and limit shown when no rule is enabled.
inline constexpr std::string_view defaultWindowLabel = "1min";
inline constexpr std::size_t maximumRows = 6;
inline constexpr std::string_view retryWarning =
    "Couldn't read per-app traffic just now \u2014 retrying";

// The enabled rule with the smallest window; the first of equal windows.
[[nodiscard]] std::optional<TollwardRule> primaryRule(const std::vector<TollwardRule>& rules);
// The primary rule's window label, or "1min" without one.
[[nodiscard]] std::string windowLabel(const std::optional<TollwardRule>& primary);
// The primary rule's threshold, or 0 without one.
[[nodiscard]] std::uint64_t threshold(const std::optional<TollwardRule>& primary) noexcept;

// Apps below this many bytes get no row: a twentieth of the threshold from 20 MiB on, else
// 1 MiB (the two meet at 20 MiB).
[[nodiscard]] std::uint64_t noiseFloor(std::uint64_t threshold) noexcept;

struct Rows {
    std::vector<AppUsage> shown;         // at most six, in the usage's order
    std::optional<std::string> summary;  // "<n> more apps · <bytes>" for the others
    std::size_t othersCount = 0;
    std::uint64_t othersBytes = 0;  // saturates rather than wrap

    bool operator==(const Rows&) const = default;
};

// The first six apps at or above the noise floor; the rest are summed up.
[[nodiscard]] Rows rows(const std::vector<AppUsage>& usage, std::uint64_t threshold);

// The list as a whole, first matching case: sampling impossible, the last pass failed, no
// usage, else the rows.
struct List {
    std::string title;                 // "Last <window>"
    std::optional<std::string> limit;  // "limit <bytes>", only with a primary rule
    std::optional<std::string> warning;
    std::optional<std::string> emptyText;
    Rows rows;

    bool operator==(const List&) const = default;
};

struct Inputs {
    const std::vector<AppUsage>& usage;
    const std::optional<TollwardRule>& primary;
    const Capabilities& capabilities;
    bool sampleFailed;
    bool isRunning;
};

[[nodiscard]] List list(const Inputs& inputs);

}  // namespace tollward::UsageListModel

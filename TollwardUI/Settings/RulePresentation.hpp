#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The rules tab's figures and texts, and what its limit field accepts. Plain functions without
// Qt.
namespace tollward::RulePresentation {

// The windows "Add rule" offers, in menu order.
inline constexpr std::array<double, 4> addableWindows{60.0, 300.0, 900.0, 3600.0};

// The menu text of a window: whole hours from an hour on ("1h"), else whole minutes ("5min").
[[nodiscard]] std::string windowName(double seconds);

// The limit a new rule of the window gets: 35 % of the daily budget for a window of an hour or
// more, else 4.5 %, truncated to whole bytes.
[[nodiscard]] std::uint64_t addedRuleThreshold(double windowSeconds,
                                               std::uint64_t dailyBudgetBytes) noexcept;

// "≈ 35.0% of daily budget", with a point as the decimal separator.
[[nodiscard]] std::string shareCaption(std::uint64_t thresholdBytes, double planGB);

// The limit in megabytes of 1024² bytes, as the field shows it.
[[nodiscard]] double megabytes(std::uint64_t bytes) noexcept;
// A typed megabyte figure as a limit in bytes, truncated; a negative one is 0. Absent when it
// is not finite or reaches 2^64 bytes.
[[nodiscard]] std::optional<std::uint64_t> thresholdBytes(double megabytes) noexcept;

}  // namespace tollward::RulePresentation

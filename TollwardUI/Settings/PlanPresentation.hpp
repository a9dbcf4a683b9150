#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TollwardCore/Storage/BudgetStatus.hpp"

// The plan tab's figures and texts, and what its fields accept. Plain functions without Qt.
namespace tollward::PlanPresentation {

// The largest plan size a field accepts: far beyond any data plan, and small enough that the
// plan in bytes, its daily budget and every rule derived from it stay representable.
inline constexpr double maximumPlanGB = 1'000'000.0;
// A carrier reading above this counts as this.
inline constexpr double maximumCarrierReadingGB = 1'000'000.0;

// A finite plan size from 0 up to the maximum.
[[nodiscard]] bool acceptsPlanGB(double planGB) noexcept;

// "Daily budget 1.00 GB."
[[nodiscard]] std::string dailyBudgetLine(std::uint64_t dailyBudgetBytes);
// "12.00 GB (40%)": the percentage truncated, 0 for an empty plan, at most 100.
[[nodiscard]] std::string usedLine(const BudgetStatus& status);
// "18.00 GB · 10 days".
[[nodiscard]] std::string leftLine(const BudgetStatus& status);
// What the cycle's figure counts, under it: the traffic of a quick restart is in it, a longer
// stop of the program is a stretch the counters missed.
[[nodiscard]] std::string measuredNote();
// The note on stretches the interface counters missed; absent when there were none.
[[nodiscard]] std::optional<std::string> gapNote(const BudgetStatus& status);
// "Adjusted by −1.50 GB this cycle." (a minus sign, not a hyphen); absent for no offset.
[[nodiscard]] std::optional<std::string> calibrationLine(std::int64_t offsetBytes);

// The size of a signed byte count, also for the most negative one.
[[nodiscard]] std::uint64_t magnitude(std::int64_t bytes) noexcept;

// The cycle's use the carrier reports, in bytes; absent for a reading that is negative or not
// a number.
[[nodiscard]] std::optional<std::uint64_t> carrierBytes(double readingGB) noexcept;

}  // namespace tollward::PlanPresentation

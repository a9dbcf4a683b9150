#pragma once

#include <cstdint>
#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// What the user sees of the monthly plan in the current billing cycle.
struct BudgetStatus {
    std::uint64_t usedBytes = 0;  // calibration included, never below 0
    std::uint64_t planBytes = 0;
    Date cycleStart;  // included
    Date cycleEnd;    // the next cycle's start, excluded
    std::int64_t daysRemaining = 0;
    // When the plan runs out at the recent pace; absent when not within a year or unknown.
    std::optional<Date> projectedExhaustion;
    std::int64_t unmeasuredGaps = 0;

    [[nodiscard]] std::uint64_t remainingBytes() const noexcept;
    // 0 for an empty plan, otherwise at most 1.
    [[nodiscard]] double usedFraction() const noexcept;
    [[nodiscard]] bool willOverrun() const noexcept;

    bool operator==(const BudgetStatus&) const = default;
};

}  // namespace tollward

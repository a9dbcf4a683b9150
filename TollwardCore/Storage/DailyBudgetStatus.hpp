#pragma once

#include <cstdint>

namespace tollward {

// Today's use against today's share of what was left of the plan when the day began.
struct DailyBudgetStatus {
    std::uint64_t usedTodayBytes = 0;
    std::uint64_t allowanceBytes = 0;

    [[nodiscard]] std::uint64_t remainingTodayBytes() const noexcept;
    [[nodiscard]] bool isOverToday() const noexcept;
    // With no allowance left, any use today counts as all of it.
    [[nodiscard]] double usedFraction() const noexcept;

    bool operator==(const DailyBudgetStatus&) const = default;
};

}  // namespace tollward

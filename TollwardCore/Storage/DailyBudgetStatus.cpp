/*
 * Derives today's remaining bytes, overrun flag and used share from the two counts, staying
 * sensible when use passes the allowance or the allowance is 0.
 */
#include "TollwardCore/Storage/DailyBudgetStatus.hpp"

#include <algorithm>

namespace tollward {

std::uint64_t DailyBudgetStatus::remainingTodayBytes() const noexcept {
    // Compared first so the unsigned subtraction never wraps: used 5, allowance 3 gives 0.
    return usedTodayBytes >= allowanceBytes ? 0 : allowanceBytes - usedTodayBytes;
}

bool DailyBudgetStatus::isOverToday() const noexcept {
    return allowanceBytes != 0 && usedTodayBytes > allowanceBytes;
}

double DailyBudgetStatus::usedFraction() const noexcept {
    if (allowanceBytes == 0) {
        return usedTodayBytes > 0 ? 1.0 : 0.0;
    }
    return std::min(1.0, static_cast<double>(usedTodayBytes) / static_cast<double>(allowanceBytes));
}

}  // namespace tollward

/*
 * Derives the displayed figures from the stored used, plan and projection values.
 */
#include "TollwardCore/Storage/BudgetStatus.hpp"

#include <algorithm>

namespace tollward {

std::uint64_t BudgetStatus::remainingBytes() const noexcept {
    return usedBytes >= planBytes ? 0 : planBytes - usedBytes;
}

double BudgetStatus::usedFraction() const noexcept {
    if (planBytes == 0) {
        return 0.0;
    }
    // A plan of 45 GB used out of 30 GB gives 1.5, which is shown as 1.
    return std::min(1.0, static_cast<double>(usedBytes) / static_cast<double>(planBytes));
}

bool BudgetStatus::willOverrun() const noexcept {
    // With no projection the plan is never reported as overrunning.
    return projectedExhaustion && *projectedExhaustion < cycleEnd;
}

}  // namespace tollward

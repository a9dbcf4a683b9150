/*
 * Keeps per-app allowances that stillAllowed extends while the app keeps moving data and ends
 * after quietSeconds of quiet or without a look; moveBack keeps the stored times in step with a
 * clock set back.
 */
#include "TollwardCore/Enforcement/TransferWatcher.hpp"

#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"

namespace tollward::BlockedAppTrigger {

void TransferWatcher::allow(const std::string& app, Date at) {
    // Starts with no quiet period, so quiet is timed from the next low sample.
    allowances_[app] = Allowance{std::nullopt, at};
}

void TransferWatcher::cancel(const std::string& app) {
    allowances_.erase(app);
}

bool TransferWatcher::isAllowing(const std::string& app) const {
    return allowances_.contains(app);
}

bool TransferWatcher::stillAllowed(const std::string& app, std::uint64_t movingBytes, Date at) {
    const auto found = allowances_.find(app);
    if (found == allowances_.end()) {
        return false;
    }
    Allowance& allowance = found->second;
    // Not looked at for too long (sampling stopped, say): the transfer is not known to go on.
    if (at.secondsSince(allowance.lastObservedAt) > quietSeconds) {
        allowances_.erase(found);
        return false;
    }
    allowance.lastObservedAt = at;
    if (isTriggered(movingBytes)) {
        allowance.quietSince.reset();
        return true;
    }
    if (!allowance.quietSince) {
        allowance.quietSince = at;
        return true;
    }
    // Example: quiet first seen at 10 s and still quiet at 130 s gives 120 ≥ 120, so the allowance
    // ends.
    if (at.secondsSince(*allowance.quietSince) >= quietSeconds) {
        allowances_.erase(found);
        return false;
    }
    return true;
}

void TransferWatcher::moveBack(double seconds) {
    for (auto& [app, allowance] : allowances_) {
        // Without this, a clock set back would make the gaps measured from these times negative
        // and stretch the allowance.
        allowance.lastObservedAt = allowance.lastObservedAt.adding(-seconds);
        if (allowance.quietSince) {
            allowance.quietSince = allowance.quietSince->adding(-seconds);
        }
    }
}

}  // namespace tollward::BlockedAppTrigger

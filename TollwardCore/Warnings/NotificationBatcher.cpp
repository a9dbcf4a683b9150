/*
 * Collects breaches in pending_, one per app, and stamps firstSeenAt_ when the first one is held.
 * offer releases everything through flush once the window has run out. withdraw and flush clear
 * the stamp when nothing remains, and moveBack shifts the stamp to follow clock changes.
 */
#include "TollwardCore/Warnings/NotificationBatcher.hpp"

#include <algorithm>

namespace tollward {

std::optional<std::vector<RuleBreach>> NotificationBatcher::offer(
    const std::vector<RuleBreach>& breaches, Date now) {
    for (const RuleBreach& breach : breaches) {
        const auto held = std::find_if(pending_.begin(), pending_.end(),
                                       [&](const RuleBreach& p) { return p.app == breach.app; });
        // A breach at the same or a lower level leaves the held one in place, so the first breach
        // seen at a level wins.
        if (held == pending_.end()) {
            pending_.push_back(breach);
        } else if (rank(breach.level()) > rank(held->level())) {
            *held = breach;
        }
    }
    if (!breaches.empty() && !firstSeenAt_) {
        firstSeenAt_ = now;
    }
    // An offer with no breaches can still release, so calling with an empty list polls the window.
    // Example with the 5 s window: held at t=10, an offer at t=14 holds and one at t=15 releases.
    if (!firstSeenAt_ || now.secondsSince(*firstSeenAt_) < window_) {
        return std::nullopt;
    }
    std::vector<RuleBreach> released = flush();
    if (released.empty()) {
        return std::nullopt;
    }
    return released;
}

void NotificationBatcher::withdraw(const std::string& app) {
    std::erase_if(pending_, [&app](const RuleBreach& breach) { return breach.app == app; });
    if (pending_.empty()) {
        firstSeenAt_.reset();
    }
}

std::vector<RuleBreach> NotificationBatcher::flush() {
    std::vector<RuleBreach> released;
    released.swap(pending_);
    firstSeenAt_.reset();
    return released;
}

void NotificationBatcher::moveBack(double seconds) {
    if (firstSeenAt_) {
        // Adding negative seconds moves the stamp earlier by that amount.
        firstSeenAt_ = firstSeenAt_->adding(-seconds);
    }
}

}  // namespace tollward

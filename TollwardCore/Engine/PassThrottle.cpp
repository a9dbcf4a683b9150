/*
 * Tracks whether a change is owed a pass and whether one runs. Each call returns the wait before
 * the next pass, computed from the last pass's start.
 */
#include "TollwardCore/Engine/PassThrottle.hpp"

#include <algorithm>

namespace tollward {

std::optional<double> PassThrottle::changed(double now) noexcept {
    // A second change before the owed pass begins needs no new schedule.
    if (owed_) {
        return std::nullopt;
    }
    owed_ = true;
    // The running pass's ended reports the wait instead.
    if (running_) {
        return std::nullopt;
    }
    return delay(now);
}

void PassThrottle::began(double now) noexcept {
    lastBegan_ = now;
    running_ = true;
    owed_ = false;
}

std::optional<double> PassThrottle::ended(double now) noexcept {
    running_ = false;
    if (!owed_) {
        return std::nullopt;
    }
    return delay(now);
}

double PassThrottle::delay(double now) const noexcept {
    if (!lastBegan_) {
        return 0.0;
    }
    // With the last start at 10.0: now 10.3 gives 0.7, now 12 gives 0, and now 8 gives 3, clamped
    // to 1.
    return std::clamp(*lastBegan_ + gapSeconds - now, 0.0, gapSeconds);
}

}  // namespace tollward

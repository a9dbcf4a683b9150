#include "TollwardCore/Engine/PassThrottle.hpp"

#include <algorithm>

namespace tollward {

std::optional<double> PassThrottle::changed(double now) noexcept {
    if (owedSince_) {
        return std::nullopt;
    }
    owedSince_ = now;
    if (running_) {
        return std::nullopt;
    }
    return delay(now);
}

void PassThrottle::began(double now) noexcept {
    lastBegan_ = now;
    running_ = true;
    owedSince_.reset();
}

std::optional<double> PassThrottle::ended(double now) noexcept {
    running_ = false;
    if (!owedSince_) {
        return std::nullopt;
    }
    return delay(now);
}

std::optional<double> PassThrottle::changeAfterLastPass() const noexcept {
    if (!owedSince_ || !lastBegan_) {
        return std::nullopt;
    }
    return *owedSince_ - *lastBegan_;
}

double PassThrottle::delay(double now) const noexcept {
    if (!lastBegan_) {
        return 0.0;
    }
    return std::clamp(*lastBegan_ + gapSeconds - now, 0.0, gapSeconds);
}

}  // namespace tollward

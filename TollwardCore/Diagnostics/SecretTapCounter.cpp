/*
 * Keeps the tap count and the last tap time between calls, hands each tap to
 * SecretTapGesture::advance and stores what it returns.
 */
#include "TollwardCore/Diagnostics/SecretTapCounter.hpp"

#include <algorithm>

#include "TollwardCore/Diagnostics/SecretTapGesture.hpp"

namespace tollward {

bool SecretTapCounter::registerTap(Date now) noexcept {
    const auto outcome = SecretTapGesture::advance(count_, lastTapAt_, now);
    // On the completing tap both fields are cleared, so the next tap begins a new series of one.
    if (outcome.isTriggered()) {
        count_ = 0;
        lastTapAt_.reset();
        return true;
    }
    count_ = outcome.taps();
    lastTapAt_ = now;
    return false;
}

int SecretTapCounter::remaining() const noexcept {
    return std::max(0, SecretTapGesture::requiredTaps - count_);
}

}  // namespace tollward

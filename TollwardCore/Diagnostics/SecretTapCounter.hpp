#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// Counts the taps of the hidden gesture for a caller that keeps no state of its own.
class SecretTapCounter {
public:
    // True for the tap that completes the gesture; the counter then starts over.
    bool registerTap(Date now) noexcept;
    // Taps still needed, never below 0.
    [[nodiscard]] int remaining() const noexcept;

    [[nodiscard]] int count() const noexcept { return count_; }
    [[nodiscard]] std::optional<Date> lastTapAt() const noexcept { return lastTapAt_; }

private:
    int count_ = 0;
    std::optional<Date> lastTapAt_;
};

}  // namespace tollward

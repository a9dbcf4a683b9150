#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

// A hidden gesture: seven taps, each within 2 s of the one before.
namespace tollward::SecretTapGesture {

inline constexpr int requiredTaps = 7;
inline constexpr double resetAfterSeconds = 2.0;

class Outcome {
public:
    [[nodiscard]] static constexpr Outcome counting(int taps) noexcept { return Outcome(taps); }
    [[nodiscard]] static constexpr Outcome triggered() noexcept { return Outcome(0, true); }

    [[nodiscard]] constexpr bool isTriggered() const noexcept { return triggered_; }
    // The taps of the series so far; 0 once triggered.
    [[nodiscard]] constexpr int taps() const noexcept { return taps_; }

    constexpr bool operator==(const Outcome&) const noexcept = default;

private:
    constexpr explicit Outcome(int taps, bool triggered = false) noexcept
        : taps_(taps), triggered_(triggered) {}

    int taps_;
    bool triggered_;
};

// The outcome of a tap at `now` after `count` taps, the last at `lastTapAt`. A tap 2 s or more
// after the last one (or the first tap) starts a new series; a clock that went back does not.
// The caller keeps the new count (0 after triggering) and `now` as the last tap.
[[nodiscard]] Outcome advance(int count, std::optional<Date> lastTapAt, Date now) noexcept;

}  // namespace tollward::SecretTapGesture

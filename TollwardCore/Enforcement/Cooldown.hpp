#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/ActionLevel.hpp"

namespace tollward {

// How long an app is left alone after it was handled. A warning holds off only what it already
// told the user: breaches up to the level it warned at, so that a stricter rule still acts at
// once. Stepping in, an always-block ask and a protected breach hold off every breach.
struct Cooldown {
    Date until;
    // The highest level held off; absent: every level.
    std::optional<ActionLevel> ceiling;

    // Whether a breach at `level` is held off at `now`; one that ends exactly at `now` no longer
    // holds.
    [[nodiscard]] bool holds(ActionLevel level, Date now) const noexcept {
        return until > now && (!ceiling || level <= *ceiling);
    }
    // Whether anything at all is held off at `now`.
    [[nodiscard]] bool runs(Date now) const noexcept { return until > now; }

    // A warning went out at `level` in place of a stronger one that no longer stood: only that
    // much is held off from here.
    void lowerTo(ActionLevel level) noexcept {
        if (ceiling && level < *ceiling) {
            ceiling = level;
        }
    }

    bool operator==(const Cooldown&) const = default;
};

}  // namespace tollward

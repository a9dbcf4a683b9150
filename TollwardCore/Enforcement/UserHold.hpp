#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

// Whether the user has put an app on hold, which keeps both the always-block question and the
// usage rules off it.
namespace tollward::UserHold {

// A snooze or mute that ends exactly at `at` no longer holds.
[[nodiscard]] constexpr bool isHeld(std::optional<Date> snoozedUntil,
                                    std::optional<Date> mutedUntil, bool allowedUntilTransferEnds,
                                    Date at) noexcept {
    return allowedUntilTransferEnds || (mutedUntil && *mutedUntil > at) ||
           (snoozedUntil && *snoozedUntil > at);
}

}  // namespace tollward::UserHold

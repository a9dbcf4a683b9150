#pragma once

#include <optional>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/ActionLevel.hpp"

namespace tollward {

// How long an app is left alone after it was handled. It holds off only what the user was told
// or what was just done: a warning holds off the app's breaches up to the level it warned at, so
// that a stricter rule still acts at once; stepping in and a protected breach hold off every
// breach. The always-block ask is held off only by stepping in and by an earlier ask, never by a
// warning. Memory only; one per app, used on the main thread.
class Cooldown {
public:
    // An app is left alone this long after every attempt to step in, successful or not...
    static constexpr double stepInSeconds = 10.0;
    // ...and this long after a breach that was warned about or found protected...
    static constexpr double warningSeconds = 300.0;
    // ...and an always-block app is not asked about again before this has passed.
    static constexpr double askSeconds = 300.0;

    void steppedIn(Date now);
    void foundProtected(Date now);
    // A warning at `level` is held for the batch: it holds off as if told until it is settled.
    void warned(ActionLevel level, Date now);
    // An always-block ask: holds off the next ask, and breaches up to an ask's level.
    void asked(Date now);

    // The held warning went out at `level` (no stronger than it was handled at).
    void sent(ActionLevel level) noexcept;
    // The user acted on the app while its warning was held: it holds as it was handled.
    void answered() noexcept;
    // The held warning was dropped unsent, no rule standing: it holds off nothing.
    void unsent() noexcept;

    // Whether a breach at `level` is held off at `now`; a hold that ends exactly at `now` no
    // longer holds.
    [[nodiscard]] bool holds(ActionLevel level, Date now) const noexcept;
    // The same, leaving out the warning held for the batch: whether the app was already told, or
    // handled, at `level` or above.
    [[nodiscard]] bool heldBeforeBatch(ActionLevel level, Date now) const noexcept;
    [[nodiscard]] bool holdsAsk(Date now) const noexcept;
    // When the last hold on breaches ends; absent when there is none.
    [[nodiscard]] std::optional<Date> until() const noexcept;

    // The wall clock was set back `seconds`: each hold ends that much earlier.
    void moveBack(double seconds) noexcept;

private:
    struct Hold {
        Date until;
        // The highest level held off; absent: every level.
        std::optional<ActionLevel> ceiling;
        // A warning held in the batch, not yet told.
        bool held = false;
    };

    void add(Hold hold, Date now);
    [[nodiscard]] bool anyHolds(ActionLevel level, Date now, bool countHeld) const noexcept;

    std::vector<Hold> holds_;
    std::optional<Date> asksHeldUntil_;
};

}  // namespace tollward

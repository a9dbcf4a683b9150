/*
 * Keeps a list of holds, each with an end time, an optional ceiling level and a held flag marking
 * a warning whose batch is not yet sent, plus a separate end time for asks. Events add, drop or
 * reshape holds. holds and heldBeforeBatch ask whether any live hold covers a level, and the
 * second ignores holds that are still held.
 */
#include "TollwardCore/Enforcement/Cooldown.hpp"

#include <algorithm>

namespace tollward {

void Cooldown::steppedIn(Date now) {
    // Stepping in starts the app afresh: its usage is cleared, so earlier warnings hold nothing.
    holds_.clear();
    // With no ceiling, this hold covers every level until stepInSeconds have passed.
    holds_.push_back({now.adding(stepInSeconds), std::nullopt});
    // An ask hold that already runs later is never shortened; with none, it becomes now plus
    // stepInSeconds.
    asksHeldUntil_ = std::max(asksHeldUntil_.value_or(now), now.adding(stepInSeconds));
}

void Cooldown::foundProtected(Date now) {
    add({now.adding(warningSeconds), std::nullopt}, now);
}

void Cooldown::warned(ActionLevel level, Date now) {
    // A stronger breach of the same batch replaces the one held before it.
    std::erase_if(holds_, [](const Hold& hold) { return hold.held; });
    // The new hold is marked held and capped at `level`, so it covers `level` and the levels
    // ordered below it.
    add({now.adding(warningSeconds), level, true}, now);
}

void Cooldown::asked(Date now) {
    add({now.adding(askSeconds), ActionLevel::ask}, now);
    // Unlike steppedIn, this overwrites the ask end even when it was later.
    asksHeldUntil_ = now.adding(askSeconds);
}

void Cooldown::sent(ActionLevel level) noexcept {
    for (Hold& hold : holds_) {
        // The held holds become live. A ceiling drops to the level actually sent when that level
        // is lower: a hold capped at L2, after sending L1 < L2, then covers L1 and below only.
        if (hold.held) {
            hold.held = false;
            if (hold.ceiling && level < *hold.ceiling) {
                hold.ceiling = level;
            }
        }
    }
}

void Cooldown::answered() noexcept {
    for (Hold& hold : holds_) {
        // Unlike sent, this keeps every ceiling as it was.
        hold.held = false;
    }
}

void Cooldown::unsent() noexcept {
    std::erase_if(holds_, [](const Hold& hold) { return hold.held; });
}

bool Cooldown::holds(ActionLevel level, Date now) const noexcept {
    return anyHolds(level, now, true);
}

bool Cooldown::heldBeforeBatch(ActionLevel level, Date now) const noexcept {
    return anyHolds(level, now, false);
}

bool Cooldown::holdsAsk(Date now) const noexcept {
    // The comparison is strict, so an ask hold that ends exactly at now no longer holds.
    return asksHeldUntil_ && *asksHeldUntil_ > now;
}

std::optional<Date> Cooldown::until() const noexcept {
    std::optional<Date> latest;
    for (const Hold& hold : holds_) {
        // Returns the latest end among all holds, ended ones included, and absent when the list is
        // empty. asksHeldUntil_ is not considered.
        latest = std::max(latest.value_or(hold.until), hold.until);
    }
    return latest;
}

void Cooldown::moveBack(double seconds) noexcept {
    for (Hold& hold : holds_) {
        hold.until = hold.until.adding(-seconds);
    }
    if (asksHeldUntil_) {
        asksHeldUntil_ = asksHeldUntil_->adding(-seconds);
    }
}

bool Cooldown::anyHolds(ActionLevel level, Date now, bool countHeld) const noexcept {
    return std::ranges::any_of(holds_, [level, now, countHeld](const Hold& hold) {
        // With countHeld false, held holds are skipped. A missing ceiling covers every level.
        return (countHeld || !hold.held) && hold.until > now &&
               (!hold.ceiling || level <= *hold.ceiling);
    });
}

void Cooldown::add(Hold hold, Date now) {
    // What has ended holds nothing any more.
    std::erase_if(holds_, [now](const Hold& kept) { return !(kept.until > now); });
    holds_.push_back(hold);
}

}  // namespace tollward

/*
 * Handles the ways a user holds an app back from enforcement: snoozes kept in snoozedUntil_, asks
 * muted until a deadline kept in settings, and allowances kept by transferWatcher_. isHeldByUser
 * combines the three for the evaluation pass, and each new hold drops the app's pending pauses
 * through yieldPauses. expireMutes prunes mutes that have run out or reach past a deadline set
 * now.
 */
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"
#include "TollwardCore/Enforcement/UserHold.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward {

void TollwardEngine::snooze(const std::string& app, std::optional<double> minutes) {
    const ChangeScope scope(observers_);
    const double length = minutes.value_or(settings_.snoozeMinutes);
    // followClockSetBack gives the time to count from; e.g. 20 minutes end the snooze 1200 seconds
    // after it.
    snoozedUntil_[app] = followClockSetBack().adding(length * 60.0);
    touch(EngineField::snoozedUntil);
    yieldPauses(app);
    append(TollwardEvent::Kind::info,
           app + " snoozed for " + std::to_string(Numeric::clampToInt64(length)) + "min");
}

Date TollwardEngine::muteAsks(const std::string& app, Date now) {
    const ChangeScope scope(observers_);
    const Date deadline = BlockedAppTrigger::muteDeadline(now, dependencies_.calendar);
    editSettings([&](TollwardSettings& settings) { settings.mutedAsksUntil[app] = deadline; });
    yieldPauses(app);
    append(TollwardEvent::Kind::info, app + " muted until midnight — its policy is unchanged");
    return deadline;
}

void TollwardEngine::unmuteAsks(const std::string& app) {
    const ChangeScope scope(observers_);
    bool removed = false;
    // erase returns how many keys went, so unmuting an app that isn't muted logs nothing.
    editSettings(
        [&](TollwardSettings& settings) { removed = settings.mutedAsksUntil.erase(app) > 0; });
    if (removed) {
        append(TollwardEvent::Kind::info, app + " will be asked about again");
    }
}

std::optional<Date> TollwardEngine::muteDeadline(const std::string& app, Date now) const {
    const auto found = settings_.mutedAsksUntil.find(app);
    // A deadline equal to now already counts as expired.
    if (found == settings_.mutedAsksUntil.end() || !(found->second > now)) {
        return std::nullopt;
    }
    return found->second;
}

void TollwardEngine::allowUntilTransferEnds(const std::string& app, Date now) {
    const ChangeScope scope(observers_);
    followClockSetBack();
    transferWatcher_.allow(app, now);
    yieldPauses(app);
    append(TollwardEvent::Kind::info, app + " allowed until this transfer finishes");
}

void TollwardEngine::resumeWatching(const std::string& app) {
    const ChangeScope scope(observers_);
    if (!transferWatcher_.isAllowing(app)) {
        // Only an active allowance is cancelled and logged.
        return;
    }
    transferWatcher_.cancel(app);
    append(TollwardEvent::Kind::info, app + " is being watched again");
}

void TollwardEngine::yieldPauses(const std::string& app) {
    // The suspended list is saved only when dropPauses reports it dropped something.
    if (dropPauses(app)) {
        saveSuspended({});
    }
}

bool TollwardEngine::isHeldByUser(const std::string& app, Date now) const {
    const auto snoozed = snoozedUntil_.find(app);
    const auto muted = settings_.mutedAsksUntil.find(app);
    return UserHold::isHeld(
        snoozed != snoozedUntil_.end() ? std::optional(snoozed->second) : std::nullopt,
        muted != settings_.mutedAsksUntil.end() ? std::optional(muted->second) : std::nullopt,
        transferWatcher_.isAllowing(app), now);
}

void TollwardEngine::expireMutes(Date now) {
    auto kept = settings_.mutedAsksUntil;
    // Mutes whose deadline is at or before now are removed.
    std::erase_if(kept, [now](const auto& mute) { return !(mute.second > now); });
    // No mute outlasts one set now: one that does was set before the clock went back.
    const Date latest = BlockedAppTrigger::muteDeadline(now, dependencies_.calendar);
    for (auto& [app, until] : kept) {
        until = std::min(until, latest);
    }
    // When nothing changed, the settings aren't rewritten.
    if (kept == settings_.mutedAsksUntil) {
        return;
    }
    editSettings(
        [&kept](TollwardSettings& settings) { settings.mutedAsksUntil = std::move(kept); });
}

}  // namespace tollward

/*
 * Keeps stored times consistent when the wall clock jumps backwards. followClockSetBack compares
 * now() with the previous reading. When the clock has gone back, it moves every stored timestamp
 * back by the same amount: the ledger, cooldowns, snoozes, watcher, batcher, liveness tick,
 * enforcement history and pauses. beginSettling runs once at start: it marks pauses as carried
 * and, if any carried timestamp exists, schedules settleClock. settleClock then moves carried data
 * back by a step from ClockSettling::stepBack and ends settling.
 */
#include <optional>

#include "TollwardCore/Engine/ClockSettling.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

Date TollwardEngine::followClockSetBack() {
    const Date reading = now();
    // With no earlier reading, or a reading that is equal or later, the clock is only recorded.
    if (!lastClockReading_ || !(reading < *lastClockReading_)) {
        lastClockReading_ = reading;
        return reading;
    }
    // Moved back by what the clock lost since its last reading: what was stamped at that
    // reading ends at most its own length from now.
    const double jump = lastClockReading_->secondsSince(reading);
    // The reading is stored before shifting, so a second call at the same time finds no jump.
    lastClockReading_ = reading;
    ledger_->moveBack(jump);
    for (auto& [app, cooldown] : cooldown_) {
        cooldown.moveBack(jump);
    }
    if (!snoozedUntil_.empty()) {
        for (auto& [app, until] : snoozedUntil_) {
            until = until.adding(-jump);
        }
        touch(EngineField::snoozedUntil);
    }
    transferWatcher_.moveBack(jump);
    batcher_.moveBack(jump);
    if (lastLivenessTickAt_) {
        lastLivenessTickAt_ = lastLivenessTickAt_->adding(-jump);
    }
    if (!enforcementHistory_.records.empty() || !enforcementHistory_.lastNoticeAt.empty()) {
        enforcementHistory_.moveBack(jump);
        saveEnforcementHistory();
    }
    if (!suspended_.empty() || !pausing_.empty()) {
        // What is left of a pause is what is left to wait.
        for (SuspendedApp& entry : suspended_) {
            // Carried pauses are skipped here; settleClock moves them by its own step.
            if (!carriedPauses_.contains(entry.app)) {
                entry.at = entry.at.adding(-jump);
            }
        }
        for (Pause& pause : pausing_) {
            pause.entry.at = pause.entry.at.adding(-jump);
        }
        touch(EngineField::suspended);
        saveSuspended({});
    }
    // Carried calibration is likewise left to settleClock.
    if (!calibrationCarried_) {
        moveCalibrationBack(jump, reading);
    }
    expireMutes(reading);
    return reading;
}

void TollwardEngine::beginSettling() {
    lastClockReading_ = now();
    ledger_->pruneCarried();
    enforcementHistory_.pruneCarried();
    // Every pause present at this point is marked carried.
    for (const SuspendedApp& entry : suspended_) {
        carriedPauses_.insert(entry.app);
    }
    // Settling is scheduled only when some carried timestamp exists.
    clockSettling_ = carriedNewest().has_value();
    if (clockSettling_) {
        settleAfter(ClockSettling::seconds);
    }
}

void TollwardEngine::settleAfter(double seconds) {
    work_.scheduleOnMain(seconds, [this] { settleClock(); });
}

void TollwardEngine::settleClock() {
    const ChangeScope scope(observers_);
    const Date reading = followClockSetBack();
    const double awake = dependencies_.executor.awakeSeconds() - startedAwake_;
    // A timer may fire a little early.
    if (awake < ClockSettling::seconds) {
        settleAfter(ClockSettling::seconds - awake);
        return;
    }
    // Estimated wall time at engine start: a reading of 10:00:00 with 60 awake seconds gives
    // 09:59:00.
    const Date start = reading.adding(-awake);
    const double step = ClockSettling::stepBack(carriedNewest(), start);
    ledger_->settleCarried(start, step, reading);
    enforcementHistory_.settleCarried(start, step);
    if (step > 0.0) {
        if (!enforcementHistory_.records.empty() || !enforcementHistory_.lastNoticeAt.empty()) {
            saveEnforcementHistory();
        }
        // Calibration moves only when it was carried and stamped after the estimated start.
        if (calibrationCarried_ && budgetStorage_.calibratedAt &&
            *budgetStorage_.calibratedAt > start) {
            moveCalibrationBack(step, reading);
        }
        for (SuspendedApp& entry : suspended_) {
            if (carriedPauses_.contains(entry.app) && entry.at > start) {
                entry.at = entry.at.adding(-step);
            }
        }
        if (!carriedPauses_.empty()) {
            touch(EngineField::suspended);
            saveSuspended({});
        }
    }
    // Once cleared, later clock set-backs move pauses and calibration directly in
    // followClockSetBack.
    clockSettling_ = false;
    calibrationCarried_ = false;
    carriedPauses_.clear();
    refreshBudget(reading);
}

std::optional<Date> TollwardEngine::carriedNewest() const {
    // Returns the latest carried time across the ledger, the history, carried calibration and
    // carried pauses, or nullopt if there is none.
    std::optional<Date> latest = ledger_->carriedNewest();
    if (const auto history = enforcementHistory_.carriedNewest()) {
        latest = later(latest, *history);
    }
    if (calibrationCarried_ && budgetStorage_.calibratedAt) {
        latest = later(latest, *budgetStorage_.calibratedAt);
    }
    for (const SuspendedApp& entry : suspended_) {
        if (carriedPauses_.contains(entry.app)) {
            latest = later(latest, entry.at);
        }
    }
    return latest;
}

}  // namespace tollward

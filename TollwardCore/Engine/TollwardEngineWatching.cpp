#include <algorithm>
#include <cmath>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/DecimalText.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"

namespace tollward {

namespace {

// Off a metered route, while only metered routes are watched, the route is only looked at.
constexpr double idleIntervalSeconds = 30.0;
// What an interval that is no time at all (or not a number) stands for: the default.
constexpr double fallbackIntervalSeconds = 5.0;
// Any shorter and firings would pile up behind a pass; any longer and watching stops in effect.
constexpr double shortestIntervalSeconds = 1.0;
constexpr double longestIntervalSeconds = 3600.0;

double boundedInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return fallbackIntervalSeconds;
    }
    return std::clamp(seconds, shortestIntervalSeconds, longestIntervalSeconds);
}

std::size_t enabledRules(const PlanProfile& profile) {
    return static_cast<std::size_t>(
        std::count_if(profile.rules.begin(), profile.rules.end(),
                      [](const TollwardRule& rule) { return rule.enabled; }));
}

}  // namespace

void TollwardEngine::start() {
    const ChangeScope scope(observers_);
    if (isRunning_) {
        return;
    }
    assign(isRunning_, true, EngineField::isRunning);
    append(TollwardEvent::Kind::info,
           std::string(AppEditions::displayName(capabilities_.edition)) + " started · " +
               std::to_string(enabledRules(settings_.activeProfile())) + " rules");
    if (const auto reason = capabilities_.enforcementBlockedReason()) {
        append(TollwardEvent::Kind::warning, *reason);
    }
    if (const auto reason = capabilities_.samplingBlockedReason()) {
        append(TollwardEvent::Kind::warning, *reason);
    }
    restartTimer();
    // The first pass runs as soon as the main thread is free, not after a whole interval.
    work_.postToMain([this] { tick(); });
    work_.postToMain([this] { checkForUpdatesIfAllowed(now()); });
}

void TollwardEngine::stop() {
    const ChangeScope scope(observers_);
    ++stops_;
    assign(isRunning_, false, EngineField::isRunning);
    cancelTimer();
    dropChangePass();
    // The stretch until the next start is not watched.
    lastLivenessTickAt_.reset();
    resumeAll(true);
    ledger_->resetAll();
    forgetBudgetBaseline();
    assign(usage_, {}, EngineField::usage);
    assign(chronic_, {}, EngineField::chronic);
    persist();
    append(TollwardEvent::Kind::info, "Tollward stopped");
}

void TollwardEngine::shutdown() {
    const ChangeScope scope(observers_);
    ++stops_;
    assign(isRunning_, false, EngineField::isRunning);
    cancelTimer();
    dropChangePass();
    resumeAll(true);
    // What was counted since the last periodic save, written last.
    persist();
    saver_.flush();
}

void TollwardEngine::networkChanged() {
    const ChangeScope scope(observers_);
    if (!isRunning_) {
        return;
    }
    if (const auto delay = passThrottle_.changed(dependencies_.executor.awakeSeconds())) {
        passAfterChange(*delay);
    }
}

void TollwardEngine::passAfterChange(double seconds) {
    changePass_ = work_.scheduleOnMain(seconds, [this] {
        changePass_.reset();
        // The pace counts from this pass, so that no firing of it follows close behind.
        restartTimer();
        tick();
    });
}

void TollwardEngine::dropChangePass() {
    passThrottle_.forget();
    if (changePass_) {
        work_.cancel(*changePass_);
        changePass_.reset();
    }
}

double TollwardEngine::timerInterval() const noexcept {
    const bool idle = !status_.isMetered && settings_.meteredOnly;
    return boundedInterval(idle ? idleIntervalSeconds : settings_.sampleInterval);
}

void TollwardEngine::restartTimer() {
    cancelTimer();
    if (!isRunning_) {
        return;
    }
    armedInterval_ = timerInterval();
    timer_ = work_.startRepeating(armedInterval_, [this] { tick(); });
}

void TollwardEngine::cancelTimer() {
    if (timer_) {
        work_.cancel(*timer_);
        timer_.reset();
    }
}

TickInputs::Probes TollwardEngine::probes() const {
    return {dependencies_.commands, dependencies_.tools, dependencies_.addressScan};
}

void TollwardEngine::tick() {
    const ChangeScope scope(observers_);
    if (isTicking_) {
        sampling_.recordSkipped(now());
        touch(EngineField::sampling);
        TollwardLog::sampling.info("tick skipped — previous round still running");
        return;
    }
    isTicking_ = true;
    // This pass reads every change of the network seen so far.
    passThrottle_.began(dependencies_.executor.awakeSeconds());
    dropChangePass();
    const Date startedAt = now();
    // A lookup or flag probe that fails says nothing about the route: the pass keeps the last
    // verdict rather than take the failure for a change of network.
    std::optional<MeteredStatus> previous;
    if (status_ != MeteredStatus::notCheckedYet()) {
        previous = status_;
    }
    work_.offMain(
        [probes = probes(), meteredOnly = settings_.meteredOnly,
         canSample = capabilities_.canSampleTraffic, previous = std::move(previous),
         lastRoute = lastRoute_, held = heldInterface()] {
            return TickInputs::collect(probes, meteredOnly, canSample, previous, lastRoute, held);
        },
        [this, startedAt](const TickInputs& inputs) { finishTick(startedAt, inputs); });
}

void TollwardEngine::finishTick(Date startedAt, const TickInputs& inputs) {
    const ChangeScope scope(observers_);
    const Date finishedAt = now();
    // A clock set back meanwhile gives no negative duration.
    const double duration = std::max(0.0, finishedAt.secondsSince(startedAt));
    sampling_.recordCompleted(duration, finishedAt);
    touch(EngineField::sampling);
    TollwardLog::sampling.info("collected in " + DecimalText::fixed(duration, 2) +
                               "s · sampled=" + (inputs.sampled ? "true" : "false") +
                               " · nettop=" + (inputs.nettopCSV ? "ok" : "FAILED"));
    apply(inputs);
    isTicking_ = false;
    if (const auto delay = passThrottle_.ended(dependencies_.executor.awakeSeconds())) {
        passAfterChange(*delay);
    }
}

}  // namespace tollward

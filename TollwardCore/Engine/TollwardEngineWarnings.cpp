#include <functional>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"
#include "TollwardCore/Enforcement/RuleEvaluator.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"

namespace tollward {

namespace {

// Asks are counted over this period to tell a plain ask from a repeated one.
constexpr double repeatedAskWindowSeconds = 3600.0;

}  // namespace

void TollwardEngine::checkAlwaysBlockedApps(Date now) {
    for (const std::string& app : settings_.appPolicies.apps(AppPolicy::always)) {
        const std::uint64_t moving = BlockedAppTrigger::usage(app, *ledger_, now);
        const bool wasAllowed = transferWatcher_.isAllowing(app);
        transferWatcher_.stillAllowed(app, moving, now);
        if (wasAllowed && !transferWatcher_.isAllowing(app)) {
            append(TollwardEvent::Kind::info, app + " finished its transfer — watching it again");
        }
        if (isHeldByUser(app, now) || isAskHeldOff(app, now) ||
            !BlockedAppTrigger::isTriggered(moving)) {
            continue;
        }
        askAboutBlockedApp(app, moving, now);
    }
}

void TollwardEngine::askAboutBlockedApp(const std::string& app, std::uint64_t moving, Date now) {
    cooldown_[app].asked(now);
    enforcementHistory_.record(app, moving, now, std::nullopt, std::nullopt, false,
                               EnforcementHistory::Kind::asked);
    historyChanged_ = true;
    recordTrigger(app, moving, now);
    append(TollwardEvent::Kind::warning,
           app + " reached for the hotspot (" + format(moving) + ") — set to always block");
    if (!settings_.notify || !notifier_) {
        return;
    }
    const auto asks = enforcementHistory_.askCount(app, now, repeatedAskWindowSeconds);
    notifier_(NotificationComposer::blockedAppPlan(
        app, moving, budgetStatus_, settings_.wasSeededByPreset(app), static_cast<int>(asks)));
}

void TollwardEngine::deliverWarnings(const std::vector<RuleBreach>& breaches, Date now) {
    if (!settings_.notify) {
        // Nothing is held to be told later: the Log and the menu bar tell of each at once, and
        // each holds as it was handled.
        for (const RuleBreach& breach : breaches) {
            settleHeldWarning(breach.app, &Cooldown::answered);
            recordWarning(breach, now);
        }
        return;
    }
    const auto released = batcher_.offer(breaches, now);
    if (!released) {
        return;
    }
    // The user may have changed the rules or acted on an app while its breach was held.
    std::vector<RuleBreach> standing;
    for (const RuleBreach& held : *released) {
        if (hasAnswered(held.app, now)) {
            settleHeldWarning(held.app, &Cooldown::answered);
        } else if (auto breach = standingWarning(held, now)) {
            const ActionLevel level = handledLevel(*breach);
            settleHeldWarning(held.app, [level](Cooldown& cooldown) { cooldown.sent(level); });
            recordWarning(*breach, now);
            standing.push_back(std::move(*breach));
        } else {
            settleHeldWarning(held.app, &Cooldown::unsent);
        }
    }
    if (standing.empty()) {
        return;
    }
    const NotificationPlan plan = standing.size() == 1
                                      ? NotificationComposer::plan(standing.front(), budgetStatus_)
                                      : NotificationComposer::mergedPlan(standing, budgetStatus_);
    // A lone highlight has nothing to show.
    if (!plan.title.empty() && notifier_) {
        notifier_(plan);
    }
}

void TollwardEngine::withdrawWarning(const std::string& app) {
    batcher_.withdraw(app);
    settleHeldWarning(app, &Cooldown::answered);
}

void TollwardEngine::settleHeldWarning(const std::string& app,
                                       const std::function<void(Cooldown&)>& settle) {
    // A resumed app's cool-down is gone, and with it what was held.
    if (const auto cooldown = cooldown_.find(app); cooldown != cooldown_.end()) {
        settle(cooldown->second);
    }
}

bool TollwardEngine::hasAnswered(const std::string& app, Date now) const {
    const AppPolicy policy = settings_.appPolicies.policy(app);
    return isHeldByUser(app, now) || policy == AppPolicy::never || policy == AppPolicy::always;
}

std::optional<RuleBreach> TollwardEngine::standingWarning(const RuleBreach& held, Date now) const {
    const auto bytes = [this, &held, now](double window) {
        return ledger_->total(held.app, window, now);
    };
    for (RuleBreach& breach :
         RuleEvaluator::crossed(held.app, held.pids, settings_.activeProfile().rules, bytes)) {
        // One that calls for stepping in is the next evaluation's, unless the app's cool-down
        // keeps it from acting on it: it was warned about at that level (nothing to step in on).
        const ActionLevel level = handledLevel(breach);
        if (response(breach, true, std::nullopt).kind() != BreachResponse::Kind::enforce ||
            isCoolingDown(held.app, level, now)) {
            // A stricter rule got past the cool-down of a milder one; lowered back to it, the
            // warning was told already.
            const auto cooldown = cooldown_.find(held.app);
            if (cooldown != cooldown_.end() && cooldown->second.heldBeforeBatch(level, now)) {
                return std::nullopt;
            }
            return std::move(breach);
        }
    }
    return std::nullopt;
}

}  // namespace tollward

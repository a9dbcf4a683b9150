#include <string>
#include <vector>

#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"
#include "TollwardCore/Enforcement/RuleEvaluator.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"

namespace tollward {

namespace {

// No second ask about the same app before this has passed.
constexpr double askCooldownSeconds = 300.0;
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
        if (isHeldByUser(app, now) || isCoolingDown(app, now) ||
            !BlockedAppTrigger::isTriggered(moving)) {
            continue;
        }
        askAboutBlockedApp(app, moving, now);
    }
}

void TollwardEngine::askAboutBlockedApp(const std::string& app, std::uint64_t moving, Date now) {
    cooldown_[app] = now.adding(askCooldownSeconds);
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
        return;
    }
    const auto released = batcher_.offer(breaches, now);
    if (!released) {
        return;
    }
    const std::vector<RuleBreach> standing = stillStanding(*released, now);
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

std::vector<RuleBreach> TollwardEngine::stillStanding(const std::vector<RuleBreach>& held,
                                                      Date now) const {
    // The user may have changed the rules or held the app while the breach waited.
    std::vector<RuleBreach> standing;
    for (const RuleBreach& breach : held) {
        if (isHeldByUser(breach.app, now) ||
            settings_.appPolicies.policy(breach.app) == AppPolicy::never) {
            continue;
        }
        const auto restated = RuleEvaluator::restate(
            breach, settings_.activeProfile().rules, [this, &breach, now](double window) {
                return ledger_->total(breach.app, window, now);
            });
        if (restated) {
            standing.push_back(*restated);
        }
    }
    return standing;
}

}  // namespace tollward

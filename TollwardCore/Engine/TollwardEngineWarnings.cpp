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
    cooldown_[app] = Cooldown{now.adding(askCooldownSeconds), std::nullopt};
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
    // The user may have changed the rules or acted on an app while its breach was held.
    std::vector<RuleBreach> standing;
    for (const RuleBreach& held : *released) {
        if (auto breach = standingWarning(held, now)) {
            if (const auto cooldown = cooldown_.find(breach->app); cooldown != cooldown_.end()) {
                cooldown->second.lowerTo(handledLevel(*breach));
            }
            standing.push_back(std::move(*breach));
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

std::optional<RuleBreach> TollwardEngine::standingWarning(const RuleBreach& held, Date now) const {
    const AppPolicy policy = settings_.appPolicies.policy(held.app);
    if (isHeldByUser(held.app, now) || policy == AppPolicy::never || policy == AppPolicy::always) {
        return std::nullopt;
    }
    const auto bytes = [this, &held, now](double window) {
        return ledger_->total(held.app, window, now);
    };
    for (RuleBreach& breach :
         RuleEvaluator::crossed(held.app, held.pids, settings_.activeProfile().rules, bytes)) {
        // One that calls for stepping in is the next evaluation's, unless the app's cool-down
        // keeps it from acting on it: it was warned about at that level (nothing to step in on).
        if (response(breach, true, std::nullopt).kind() != BreachResponse::Kind::enforce ||
            isCoolingDown(held.app, handledLevel(breach), now)) {
            return std::move(breach);
        }
    }
    return std::nullopt;
}

}  // namespace tollward

/*
 * Builds NotificationPlan values, each holding a style, title, subtitle, body, action buttons and
 * the apps it covers. Single breaches are graded by their action level, and merged breaches
 * summarise several apps. The other plans cover always-block apps reaching for the hotspot,
 * repeated asks, restart loops, completed enforcement, failed pauses and apps that someone else
 * already stopped. budgetLine adds the used share of the plan and the bytes left wherever a budget
 * is given.
 */
#include "TollwardCore/Warnings/NotificationComposer.hpp"

#include <algorithm>
#include <cmath>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Warnings/MenuPresentation.hpp"

namespace tollward {

namespace {

using Action = NotificationAction;
using MenuPresentation::format;

const std::string dot = " \u00B7 ";

std::string usingALot(const RuleBreach& breach) {
    return breach.app + " is using a lot of data";
}

}  // namespace

// Gives an empty string when there is no budget. With a zero plan the percentage stays 0. Example:
// used 2 of a plan of 3 gives 66.6…, truncated to 66%; use above the plan caps at 100% with 0
// left.
std::string NotificationComposer::budgetLine(const std::optional<BudgetStatus>& budget) {
    if (!budget) {
        return "";
    }
    std::int64_t pct = 0;
    if (budget->planBytes != 0) {
        const double fraction = std::min(
            static_cast<double>(budget->usedBytes) / static_cast<double>(budget->planBytes), 1.0);
        pct = Numeric::clampToInt64(std::trunc(fraction * 100.0));
    }
    // The subtraction is checked first because overuse would otherwise wrap the unsigned value.
    const std::uint64_t left =
        budget->usedBytes > budget->planBytes ? 0 : budget->planBytes - budget->usedBytes;
    return std::to_string(pct) + "% of your plan used" + dot + format(left) + " left";
}

NotificationPlan NotificationComposer::plan(const RuleBreach& breach,
                                            const std::optional<BudgetStatus>& budget) {
    const ActionLevel level = breach.level();
    // A highlight breach gets a transient plan with no text or buttons, naming only the app.
    if (level == ActionLevel::highlight) {
        return {NotificationStyle::transient, "", "", "", {}, {breach.app}};
    }
    const std::string subtitle = format(breach.bytes) + " in " + breach.rule.windowLabel() + dot +
                                 "limit " + format(breach.rule.thresholdBytes);
    if (level == ActionLevel::notify) {
        return {NotificationStyle::transient,
                usingALot(breach),
                subtitle,
                budgetLine(budget),
                {},
                {breach.app}};
    }
    // Any other level becomes a persistent warning with the four response buttons.
    return {NotificationStyle::persistent,
            usingALot(breach),
            subtitle,
            budgetLine(budget),
            {Action::snooze, Action::suspend, Action::allowlist, Action::view},
            {breach.app}};
}

// The body lists at most four apps with their bytes, while the title counts every breach. The
// total uses saturatingAdd.
NotificationPlan NotificationComposer::mergedPlan(const std::vector<RuleBreach>& breaches,
                                                  const std::optional<BudgetStatus>& budget) {
    // An empty batch gets a blank transient plan here, before breaches.front() is read below.
    if (breaches.empty()) {
        return {NotificationStyle::transient, "", "", "", {}, {}};
    }
    std::uint64_t total = 0;
    std::vector<std::string> apps;
    for (const RuleBreach& breach : breaches) {
        total = Numeric::saturatingAdd(total, breach.bytes);
        apps.push_back(breach.app);
    }
    std::string body;
    const std::size_t shown = std::min<std::size_t>(breaches.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            body += dot;
        }
        body += breaches[i].app + " " + format(breaches[i].bytes);
    }
    if (budget) {
        body += '\n';
        body += budgetLine(budget);
    }
    // The subtitle puts the first breach's window label on the whole total, even when the apps
    // broke rules with different windows.
    return {NotificationStyle::persistent,
            std::to_string(breaches.size()) + " apps are using a lot of data",
            format(total) + " in " + breaches.front().rule.windowLabel(),
            body,
            {Action::view, Action::snoozeAll},
            apps};
}

NotificationPlan NotificationComposer::blockedAppPlan(const std::string& app, std::uint64_t bytes,
                                                      const std::optional<BudgetStatus>& budget,
                                                      bool seededByPreset, int asksInLastHour) {
    // At or above repeatedAskThreshold asks in the last hour, the repeated-ask wording replaces
    // this one.
    if (asksInLastHour >= repeatedAskThreshold) {
        return repeatedAskPlan(app, bytes, budget, asksInLastHour);
    }
    return {NotificationStyle::persistent,
            app + " is reaching for the hotspot",
            format(bytes) + " so far" + dot +
                (seededByPreset ? "from the dev tools preset you added"
                                : "you set this app to always block"),
            budgetLine(budget),
            {Action::terminate, Action::allowOnce, Action::muteToday, Action::view},
            {app}};
}

// Puts allowOnce and muteToday ahead of terminate, the reverse of blockedAppPlan's button order.
NotificationPlan NotificationComposer::repeatedAskPlan(const std::string& app, std::uint64_t bytes,
                                                       const std::optional<BudgetStatus>& budget,
                                                       int asksInLastHour) {
    return {NotificationStyle::persistent,
            app + " keeps reaching for the hotspot",
            "Asked " + std::to_string(asksInLastHour) + " times in the last hour" + dot +
                format(bytes) + " in the last minute",
            "It is set to always block, so it is asked about every time it moves. Let this "
            "transfer finish, or stop asking until tomorrow.\n" +
                budgetLine(budget),
            {Action::allowOnce, Action::muteToday, Action::terminate, Action::view},
            {app}};
}

// Offers resumeAndSnooze and allowlist rather than a stop, matching the body's account of the app
// being frozen.
NotificationPlan NotificationComposer::loopBreakerPlan(const std::string& app, int count,
                                                       std::uint64_t wastedBytes,
                                                       const std::optional<BudgetStatus>& budget) {
    return {NotificationStyle::persistent,
            app + " keeps coming back",
            std::to_string(count) + " times in 6 h" + dot + "\u2265" + format(wastedBytes) +
                " spent retrying",
            "Stopping it just makes it start over, so it is frozen instead. Let it finish once, "
            "or never limit it.\n" +
                budgetLine(budget),
            {Action::resumeAndSnooze, Action::allowlist, Action::view},
            {app}};
}

NotificationPlan NotificationComposer::enforcedPlan(const std::string& app, std::uint64_t bytes,
                                                    const std::string& window,
                                                    EnforcementAction action) {
    const std::string subtitle = format(bytes) + " in " + window;
    // Only a suspension gets resume buttons; every other action is reported as stopped, with just
    // a details button and no body.
    if (action == EnforcementAction::suspend) {
        return {NotificationStyle::persistent,
                app + " was paused",
                subtitle,
                "It is frozen, not closed \u2014 resume and it picks up where it left off.",
                {Action::resume, Action::resumeAndSnooze},
                {app}};
    }
    return {
        NotificationStyle::persistent, app + " was stopped", subtitle, "", {Action::view}, {app}};
}

// The body is the failure's own explanation; snooze and allowlist address an app that is still
// running.
NotificationPlan NotificationComposer::pauseFailedPlan(const std::string& app,
                                                       const PauseFailure& failure) {
    return {NotificationStyle::persistent,
            app + " could not be paused",
            "It goes on using data",
            failure.explanation(),
            {Action::snooze, Action::allowlist, Action::view},
            {app}};
}

// Transient and without buttons, since the app is left for whoever stopped it.
NotificationPlan NotificationComposer::leftToOthersPlan(const std::string& app) {
    return {NotificationStyle::transient,
            app + " was not paused",
            "It is stopped already",
            "Someone else stopped it, so it is left for them to continue.",
            {},
            {app}};
}

}  // namespace tollward

/*
 * Answers read-only questions about engine state for display: an app's explanation and whether one
 * may be requested, whether the consent prompts or the tether hint show, ledger byte totals, an
 * app's action summary and the most recently seen apps. No method here changes a field; each reads
 * settings, capabilities, the ledger or the engine's own maps.
 */
#include <algorithm>

#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

// The local store is asked first; the cloud store is consulted only when the local one has nothing
// for the name.
std::optional<AppExplanation> TollwardEngine::explanation(const std::string& name) const {
    if (auto entry = explanationStore_.explanation(name)) {
        return entry;
    }
    return cloudExplanations_.explanation(name);
}

bool TollwardEngine::canRequestExplanation(const std::string& name) const {
    // A request is refused in the appStore edition or while explain_ is unset, and below also for
    // any name that already has an explanation from either store.
    if (capabilities_.edition == AppEdition::appStore || !explain_) {
        return false;
    }
    return !explanation(name);
}

bool TollwardEngine::showsExplainConsentPrompt() const noexcept {
    return settings_.explainConsent == UpdateCheckConsent::unasked;
}

std::uint64_t TollwardEngine::totalBytes(const std::string& app, double window, Date at) const {
    return ledger_->total(app, window, at);
}

AppActionSummary TollwardEngine::actionSummary(const std::string& app, Date now) const {
    const auto snoozed = snoozedUntil_.find(app);
    const auto reason = protectedReasons_.find(app);
    const bool isSuspended =
        std::any_of(suspended_.begin(), suspended_.end(),
                    [&app](const SuspendedApp& entry) { return entry.app == app; });
    // The snooze deadline and protected reason are passed as nullopt when the app has no entry in
    // those maps.
    return AppActionSummary(
        app, enforcementHistory_, now, settings_.appPolicies.policy(app), chronic_.contains(app),
        snoozed != snoozedUntil_.end() ? std::optional(snoozed->second) : std::nullopt, isSuspended,
        reason != protectedReasons_.end() ? std::optional(reason->second) : std::nullopt,
        transferWatcher_.isAllowing(app), muteDeadline(app, now));
}

std::vector<AppUsage> TollwardEngine::recentlySeenApps(int limit) const {
    std::vector<AppUsage> apps = ledger_->totals(ledger_->retentionSeconds(), now());
    // A negative limit is clamped to 0, giving an empty list, and a limit past the count keeps
    // every app; with 5 apps and limit 3 the first three in the ledger's order remain.
    const auto kept = std::min(apps.size(), static_cast<std::size_t>(std::max(limit, 0)));
    apps.erase(apps.begin() + static_cast<std::ptrdiff_t>(kept), apps.end());
    return apps;
}

bool TollwardEngine::showsTetherHint() const noexcept {
    return idleTetherInterface_.has_value() && !settings_.tetherHintDismissed;
}

bool TollwardEngine::showsUpdateConsentPrompt() const noexcept {
    // The prompt shows only to unasked users of the pro edition while an update check is present.
    return settings_.updateCheckConsent == UpdateCheckConsent::unasked &&
           capabilities_.edition == AppEdition::pro && updateCheck_.has_value();
}

}  // namespace tollward

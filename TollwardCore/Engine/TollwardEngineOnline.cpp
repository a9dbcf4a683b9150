/*
 * Runs the two online features, looking up an explanation for a name and checking for updates,
 * each gated by the user's recorded consent. Each request marks itself as running, does its work
 * off the main thread on copied inputs, and finishes on the main thread, where results go into the
 * cloud cache, the failure texts, the last-checked time or availableUpdate_. explainInFlight_ and
 * updateCheckRunning_ keep a second request for the same thing from starting while one is running.
 */
#include <memory>
#include <string>
#include <variant>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Online/ExplainPolicy.hpp"

namespace tollward {

namespace {

UpdateCheckConsent consentOf(bool granted) {
    return granted ? UpdateCheckConsent::granted : UpdateCheckConsent::denied;
}

// The text the detail sheet shows for a failed lookup.
std::string failureText(const ExplainError& error) {
    // Only a busy service and an unrecognized name get their own wording; every other error kind
    // shares the generic text.
    switch (error.kind()) {
        case ExplainError::Kind::unavailable:
            return "Lookup service is busy — try again later.";
        case ExplainError::Kind::unrecognized:
            return "The lookup service didn't recognize this name.";
        case ExplainError::Kind::badStatus:
        case ExplainError::Kind::transport:
        case ExplainError::Kind::malformedPayload:
            break;
    }
    return "Couldn't look this up right now.";
}

}  // namespace

void TollwardEngine::answerExplainConsent(bool granted) {
    const ChangeScope scope(observers_);
    editSettings(
        [granted](TollwardSettings& settings) { settings.explainConsent = consentOf(granted); });
}

bool TollwardEngine::requestExplanation(const std::string& name) {
    const ChangeScope scope(observers_);
    // Returns false with nothing started when no lookup service is set up or ExplainPolicy
    // declines, given the consent, a stored or cached explanation, and a lookup already running.
    if (!explain_ || !ExplainPolicy::shouldFetch(settings_.explainConsent,
                                                 explanationStore_.explanation(name).has_value(),
                                                 cloudExplanations_.entries().contains(name),
                                                 explainInFlight_.contains(name))) {
        return false;
    }
    explainInFlight_.insert(name);
    touch(EngineField::explainInFlight);
    // A retry hides the last failure at once.
    if (explainFailures_.erase(name) > 0) {
        touch(EngineField::explainFailures);
    }
    // The fetcher is copied into the task, so the worker never reads explain_ itself.
    work_.offMain([fetcher = explain_->fetcher, name] { return fetcher->fetchExplanation(name); },
                  [this, name](const ExplanationFetching::Result& result) {
                      finishExplanation(name, result);
                  });
    return true;
}

void TollwardEngine::finishExplanation(const std::string& name,
                                       const ExplanationFetching::Result& result) {
    const ChangeScope scope(observers_);
    // A success is cached with the current time and saved to the state directory at once.
    if (const auto* answer = std::get_if<AppExplanation>(&result)) {
        cloudExplanations_.store(*answer, name, now());
        cloudExplanations_.save(stateDirectory());
        touch(EngineField::cloudExplanations);
    } else {
        explainFailures_[name] = failureText(std::get<ExplainError>(result));
        touch(EngineField::explainFailures);
    }
    // Cleared on either outcome, so a name whose lookup failed can be requested again.
    explainInFlight_.erase(name);
    touch(EngineField::explainInFlight);
}

void TollwardEngine::answerUpdateCheckConsent(bool granted) {
    const ChangeScope scope(observers_);
    editSettings([granted](TollwardSettings& settings) {
        settings.updateCheckConsent = consentOf(granted);
    });
    // Granting consent starts a check at once; denying only records the answer.
    if (granted) {
        checkForUpdatesIfAllowed(now());
    }
}

void TollwardEngine::checkForUpdatesIfAllowed(Date now) {
    // No update-check context, or a check already running, makes this call do nothing.
    if (!updateCheck_ || updateCheckRunning_) {
        return;
    }
    updateCheckRunning_ = true;
    // The check decides and fetches on copies: it may outlive the engine.
    work_.offMain(
        [context = *updateCheck_, consent = settings_.updateCheckConsent,
         lastCheckedAt = settings_.updateLastCheckedAt, now] {
            return context.checker.check(consent, lastCheckedAt, context.currentVersion,
                                         context.systemVersion, now);
        },
        [this](const UpdateCheckResult& result) { finishUpdateCheck(result); });
}

void TollwardEngine::finishUpdateCheck(const UpdateCheckResult& result) {
    const ChangeScope scope(observers_);
    updateCheckRunning_ = false;
    // A result without checkedAt leaves the last-checked time as it was; the running flag is
    // already cleared.
    if (!result.checkedAt) {
        return;
    }
    editSettings(
        [&result](TollwardSettings& settings) { settings.updateLastCheckedAt = result.checkedAt; });
    const UpdateCheckOutcome& outcome = result.outcome;
    // Any other outcome only updates the last-checked time.
    if (outcome.kind() == UpdateCheckOutcome::Kind::updateAvailable) {
        availableUpdate_ = AvailableUpdate{outcome.version(), outcome.downloadURL()};
        touch(EngineField::availableUpdate);
        append(TollwardEvent::Kind::info, "Update available: " + outcome.version());
    }
}

void TollwardEngine::dismissAvailableUpdate() {
    const ChangeScope scope(observers_);
    availableUpdate_.reset();
    touch(EngineField::availableUpdate);
}

}  // namespace tollward

/*
 * Turns the ledger's byte totals into rule breaches on each evaluation pass and decides, app by
 * app, whether to skip, record silently, warn or step in. evaluate checks user holds and
 * cool-downs, narrows each breach's pids to unprotected, unpaused processes in the current table,
 * asks BreachResponse for a verdict, and delivers collected warnings together at the end. stepIn
 * signals directly or, for suspend, hands a pause to beginPause, whose callback completes the
 * record later on the main thread. historyChanged_ marks unsaved enforcement history: evaluate
 * saves once at its end, while the pause callback saves itself because it runs after that point.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Enforcement/BreachResponse.hpp"
#include "TollwardCore/Enforcement/RuleEvaluator.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "TollwardCore/Warnings/NotificationGate.hpp"

namespace tollward {

namespace {

// Automatic enforcements of one app within the history's window from which quitting becomes
// pausing: an app that came back after being stopped twice only restarts its transfer.
constexpr std::size_t loopBreakerThreshold = 2;

// "<app> used <bytes> in <window>".
std::string baseText(const RuleBreach& breach) {
    return breach.app + " used " + TollwardEngine::format(breach.bytes) + " in " +
           breach.rule.windowLabel();
}

}  // namespace

void TollwardEngine::evaluate(const ProcessTable::Table& table, Date now) {
    // Rebuilt each pass so edits to settings_.appPolicies apply from the next table.
    ProtectionPolicy policy = ProtectionPolicy::standard();
    policy.policies = settings_.appPolicies;
    const auto protectedGroups = policy.protectedGroups(table);

    checkAlwaysBlockedApps(now);

    std::vector<RuleBreach> warnings;
    for (const RuleBreach& breach : breachesAt(now)) {
        const ActionLevel level = handledLevel(breach);
        // A held or cooling-down app is skipped before its processes are even looked up.
        if (isHeldByUser(breach.app, now) || isCoolingDown(breach.app, level, now)) {
            continue;
        }
        const BreachTargets found = targets(breach, table, policy, protectedGroups);
        // What is paused of it sends nothing more; what it sent before the stop is counted late.
        if (found.processes.empty() && found.somePaused) {
            continue;
        }
        // hasTargets is true only when unprotected, unpaused processes of the app are in the
        // table.
        const auto decided = response(breach, !found.processes.empty(), found.protectedReason);
        if (decided.kind() == BreachResponse::Kind::enforce) {
            stepIn(breach, found.processes, now);
            continue;
        }
        // The verdict's reason is logged, kept in protectedReasons_ and counted as a trigger, and
        // the cool-down records the app as found protected.
        if (decided.kind() == BreachResponse::Kind::recordSilently) {
            cooldown_[breach.app].foundProtected(now);
            append(TollwardEvent::Kind::warning,
                   baseText(breach) + " → protected [" + decided.reason() + "]");
            protectedReasons_[breach.app] = decided.reason();
            touch(EngineField::protectedReasons);
            recordTrigger(breach.app, breach.bytes, now);
        } else {
            // Logged once it goes out: it may yet be dropped or lowered.
            cooldown_[breach.app].warned(level, now);
            warnings.push_back(breach);
        }
    }

    deliverWarnings(warnings, now);
    // Once for every record and notice of this evaluation.
    if (historyChanged_) {
        historyChanged_ = false;
        saveEnforcementHistory();
    }
}

// The evaluator asks for totals per rule window; the ledger answers as of now, so every rule is
// judged at the pass's time.
std::vector<RuleBreach> TollwardEngine::breachesAt(Date now) const {
    return RuleEvaluator::evaluate(settings_.activeProfile().rules, [this, now](double window) {
        return ledger_->totals(window, now);
    });
}

TollwardEngine::BreachTargets TollwardEngine::targets(
    const RuleBreach& breach, const ProcessTable::Table& table, const ProtectionPolicy& policy,
    const std::set<std::int32_t>& protectedGroups) const {
    BreachTargets result;
    // A pid already paused or being paused only sets somePaused and is never returned as a target
    // again.
    const std::set<std::int32_t> paused = pausedOrPausing(breach.app);
    for (const std::int32_t pid : breach.pids) {
        const auto entry = table.find(pid);
        // Gone, or the pid now belongs to another program: not this app's process any more.
        if (entry == table.end() || ProcessTable::appLabel(entry->second.command) != breach.app) {
            continue;
        }
        if (paused.contains(pid)) {
            result.somePaused = true;
            continue;
        }
        const auto decision = policy.decide(entry->second, selfPIDs_, protectedGroups);
        if (!decision.isProtected()) {
            result.processes.push_back(entry->second);
        } else if (!result.protectedReason) {
            result.protectedReason = decision.reason();
        }
    }
    return result;
}

ActionLevel TollwardEngine::handledLevel(const RuleBreach& breach) const noexcept {
    // The rule's level as NotificationGate adjusts it for the current notification capability;
    // cool-downs and responses both use this level.
    return NotificationGate::effectiveLevel(breach.level(), notificationCapability_);
}

BreachResponse TollwardEngine::response(const RuleBreach& breach, bool hasTargets,
                                        const std::optional<std::string>& protectedReason) const {
    return BreachResponse::decide(handledLevel(breach), effectiveAction(), hasTargets,
                                  protectedReason);
}

void TollwardEngine::stepIn(const RuleBreach& breach, const std::vector<ProcessEntry>& targets,
                            Date now) {
    // The cool-down starts before anything is signalled, so a failed step-in also waits it out.
    cooldown_[breach.app].steppedIn(now);
    // Counted before this step is recorded: e.g. with two enforcements already in the window, the
    // third becomes a loop breaker.
    const bool loopBreaker = enforcementHistory_.count(breach.app, now) >= loopBreakerThreshold;
    EnforcementAction action = effectiveAction();
    // Only terminate and kill are lowered to suspend; a configured suspend stays suspend and is
    // still flagged as a loop breaker.
    if (loopBreaker &&
        (action == EnforcementAction::terminate || action == EnforcementAction::kill)) {
        action = EnforcementAction::suspend;
    }

    if (action == EnforcementAction::suspend) {
        pauseOnBreach(breach, targets, loopBreaker, now);
        return;
    }
    Enforcer acting = enforcer();
    const Enforcer::Signalled signalled = acting.applyRecordingIdentities(action, targets);
    // No pid signalled is reported as a permission failure; nothing is recorded, and the cool-down
    // set above stays.
    if (signalled.pids.empty()) {
        failStepIn(breach, "no permission");
        return;
    }
    recordStepIn(breach, action, loopBreaker, now);
    // Escalation follows the record and uses only the pids that were signalled.
    if (action == EnforcementAction::terminate) {
        acting.scheduleTerminateEscalation(signalled.pids, signalled.identities,
                                           Enforcer::terminateGraceSeconds);
    }
    sendEnforcementPlan(breach, action, loopBreaker, now);
}

void TollwardEngine::pauseOnBreach(const RuleBreach& breach,
                                   const std::vector<ProcessEntry>& targets, bool loopBreaker,
                                   Date now) {
    Enforcer acting = enforcer();
    // Starts with the breach's bytes and the evaluation time; pids and starts are filled in step
    // below.
    SuspendedApp entry(breach.app, {}, breach.bytes, now);
    std::vector<ProcessEntry> processes;
    for (const ProcessEntry& process : targets) {
        // One that is no longer the table's process is not this app's to pause.
        if (auto identity = acting.identity(process)) {
            entry.pids.push_back(process.pid);
            entry.starts.push_back(std::move(*identity));
            processes.push_back(process);
        }
    }
    // No process could be identified, so there is nothing to pause and no event.
    if (entry.pids.empty()) {
        return;
    }
    // A warning still held about the app would tell of what the pause is about to end.
    withdrawWarning(breach.app);
    // The pause ends after this evaluation, on a later turn of the main thread.
    beginPause(
        std::move(entry), std::move(processes), true,
        [this, breach, loopBreaker](const Enforcer::Signalled& stopped, bool leftToOthers,
                                    Date at) {
            if (stopped.pids.empty() && leftToOthers) {
                // Told once: while the app stays stopped, the rule finds it over its limit at
                // the end of each cool-down.
                if (leftToOthersTold_.insert(breach.app).second) {
                    appendLeftToOthers(baseText(breach));
                }
                return;
            }
            if (stopped.pids.empty()) {
                failStepIn(breach, "no permission");
                return;
            }
            recordStepIn(breach, EnforcementAction::suspend, loopBreaker, at);
            listPaused(breach.app, stopped, breach.bytes, at);
            sendEnforcementPlan(breach, EnforcementAction::suspend, loopBreaker, at);
            // This callback runs after evaluate has saved, so it saves here and clears the flag so
            // the next pass doesn't save the same history again.
            historyChanged_ = false;
            saveEnforcementHistory();
        },
        [this, breach, now](const PauseFailure& failure) {
            // now is the evaluation's time, not the time the failure arrived.
            tellPauseFailure(breach.app, failure, breach.bytes, now);
        });
}

void TollwardEngine::recordStepIn(const RuleBreach& breach, EnforcementAction action,
                                  bool loopBreaker, Date now) {
    // These records are what enforcementHistory_.count reads when stepIn checks for a loop
    // breaker.
    enforcementHistory_.record(breach.app, breach.bytes, now, action, breach.rule.windowLabel(),
                               loopBreaker, EnforcementHistory::Kind::enforced);
    historyChanged_ = true;
    append(TollwardEvent::Kind::enforced, baseText(breach) + " → " + std::string(label(action)) +
                                              (loopBreaker ? " (kill loop breaker)" : ""));
    recordTrigger(breach.app, breach.bytes, now);
    // Clearing the app's ledger keeps the bytes before this step from counting toward its next
    // breach.
    ledger_->clear(breach.app);
    forgetPauseFailure(breach.app);
    withdrawWarning(breach.app);
}

void TollwardEngine::recordWarning(const RuleBreach& breach, Date now) {
    append(TollwardEvent::Kind::warning, baseText(breach));
    recordTrigger(breach.app, breach.bytes, now);
}

void TollwardEngine::failStepIn(const RuleBreach& breach, const std::string& reason) {
    append(TollwardEvent::Kind::warning, baseText(breach) + " → action failed (" + reason + ")");
}

void TollwardEngine::appendLeftToOthers(const std::string& subject) {
    append(TollwardEvent::Kind::warning,
           subject + " → left alone (already stopped by someone else)");
}

void TollwardEngine::tellPauseFailure(const std::string& app, const PauseFailure& failure,
                                      std::optional<std::uint64_t> breachBytes, Date now) {
    // A rule tries again after each cool-down; the user's own request is answered each time.
    const auto told = pauseFailuresTold_.find(app);
    // Only a rule's failure (breachBytes set) is held back, and only when it equals the one last
    // told for the app.
    if (breachBytes && told != pauseFailuresTold_.end() && told->second == failure) {
        return;
    }
    // Stored for user requests too, so a rule's next failure is compared with the latest one told.
    pauseFailuresTold_.insert_or_assign(app, failure);
    append(TollwardEvent::Kind::warning, failure.message(app));
    if (breachBytes) {
        // Only a rule's failure counts as a trigger; a user request's does not.
        recordTrigger(app, *breachBytes, now);
    }
    if (settings_.notify && notifier_) {
        notifier_(NotificationComposer::pauseFailedPlan(app, failure));
    }
}

void TollwardEngine::sendEnforcementPlan(const RuleBreach& breach, EnforcementAction action,
                                         bool loopBreaker, Date now) {
    if (!settings_.notify) {
        return;
    }
    // Plain step-ins notify every time; loop breakers go through the history's notice gate.
    if (!loopBreaker) {
        if (notifier_) {
            notifier_(NotificationComposer::enforcedPlan(breach.app, breach.bytes,
                                                         breach.rule.windowLabel(), action));
        }
        return;
    }
    // An app that keeps coming back is named at most once an hour.
    if (!enforcementHistory_.shouldSendNotice(breach.app, now)) {
        return;
    }
    // Marked even when no notifier is set; historyChanged_ puts the mark into the next save.
    enforcementHistory_.markNoticed(breach.app, now);
    historyChanged_ = true;
    if (notifier_) {
        notifier_(NotificationComposer::loopBreakerPlan(
            breach.app, static_cast<int>(enforcementHistory_.count(breach.app, now)),
            enforcementHistory_.wastedBytes(breach.app, now), budgetStatus_));
    }
}

void TollwardEngine::recordTrigger(const std::string& app, std::uint64_t bytes, Date now) {
    // Every trigger bumps the liveness counter and sets an unread badge in place of the last one.
    liveness_.triggerCount += 1;
    liveness_.lastTriggerAt = now;
    touch(EngineField::liveness);
    assign(lastAlert_, std::optional(MenuPresentation::AlertBadge{app, bytes, now, true}),
           EngineField::lastAlert);
}

bool TollwardEngine::isAskHeldOff(const std::string& app, Date now) const {
    const auto found = cooldown_.find(app);
    // With no cool-down entry for the app, nothing holds it.
    return found != cooldown_.end() && found->second.holdsAsk(now);
}

bool TollwardEngine::isCoolingDown(const std::string& app, ActionLevel level, Date now) const {
    const auto found = cooldown_.find(app);
    return found != cooldown_.end() && found->second.holds(level, now);
}

void TollwardEngine::markAlertsSeen() {
    const ChangeScope scope(observers_);
    // With no alert there is nothing to mark, and no field is touched.
    if (!lastAlert_) {
        return;
    }
    lastAlert_->unread = false;
    touch(EngineField::lastAlert);
}

void TollwardEngine::saveEnforcementHistory() {
    // Off the main thread: a slow disk holds up no pass.
    saver_.save(std::string(Persistence::enforcementHistoryFile),
                [history = enforcementHistory_.toJson()] { return Json::dump(history); });
}

Enforcer TollwardEngine::enforcer() {
    // A new Enforcer over the engine's dependencies on each call; callers keep it only for the
    // action at hand.
    return Enforcer(dependencies_.commands, dependencies_.signals, dependencies_.executor,
                    dependencies_.tools);
}

}  // namespace tollward

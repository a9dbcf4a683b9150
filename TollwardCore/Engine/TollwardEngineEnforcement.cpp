/*
 * Carries out the suspend, terminate or kill requests the user makes about named apps, and undoes
 * pauses. enforceNow reads the process table off the main thread into a RequestedTargets.
 * signalRequestedTargets acts on that result back on the main thread, but only if the engine's
 * stop count has not moved since the request. Pauses go through pauseOnRequest and beginPause;
 * other actions are signalled directly, and terminate is followed by a scheduled escalation.
 * resumeApp, resumeApps and resumeAll send resume signals, drop the app's entries from suspended_
 * and pausing_, clear cool-downs and save the suspended list; the public methods open a
 * ChangeScope on observers_, which resumeApp and pauseOnRequest take from their callers.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"

namespace tollward {

// Result of the off-main table read for one request, handed to the main thread; it holds copies of
// table entries and names, not references into the engine.
struct TollwardEngine::RequestedTargets {
    struct App {
        std::string name;
        // The unprotected processes of the app, each with its start time read just after the
        // table with its command ("" where it could not be read); none that ran another
        // program by then.
        std::vector<ProcessEntry> processes;
        // Parallel to processes: the identity at index i belongs to processes[i], and
        // signalRequestedTargets and pauseOnRequest pair them by that index.
        std::vector<std::string> identities;
    };

    // Set by enforceNow to the requested action; a warn request is turned away before any read, so
    // it never arrives here.
    EnforcementAction action = EnforcementAction::warn;
    // The engine's count of stops when the request was made.
    std::uint64_t stops = 0;
    // Stays false when ps gave no output; signalRequestedTargets then signals nothing and logs
    // that the list couldn't be read.
    bool tableRead = false;
    std::vector<App> apps;
};

void TollwardEngine::enforceNow(std::vector<std::string> apps, EnforcementAction action) {
    const ChangeScope scope(observers_);
    // A warn request asks for no action, so it is answered like an edition that can't enforce: one
    // warning event and no table read.
    if (!capabilities_.canEnforce || action == EnforcementAction::warn) {
        append(TollwardEvent::Kind::warning,
               capabilities_.enforcementBlockedReason().value_or("Can't step in on this edition"));
        return;
    }
    // The user has answered for these apps: a warning still held about them says nothing new.
    for (const std::string& app : apps) {
        withdrawWarning(app);
    }
    ProtectionPolicy policy = ProtectionPolicy::standard();
    policy.policies = settings_.appPolicies;
    // Only `ps` runs off the main thread; the services outlive the engine and this work.
    Enforcer reader = enforcer();
    CommandRunner& commands = dependencies_.commands;
    const std::string psPath = dependencies_.tools.ps;
    // The lambda runs on another thread, so it works only on what it captures: policy and apps are
    // moved in, and stops_ is copied now so the main thread can later tell whether watching
    // stopped meanwhile.
    auto read = [reader, &commands, psPath, policy = std::move(policy), apps = std::move(apps),
                 action, stops = stops_]() mutable {
        RequestedTargets request{action, stops, false, {}};
        for (auto& name : apps) {
            // Every requested app gets an entry, even one with no running process, so the final
            // messages can name it.
            request.apps.push_back({std::move(name), {}, {}});
        }
        // Our own chain first, so the table is as fresh as it can be when the signals go out.
        const auto selfPIDs = reader.selfPIDChain();
        const auto output = commands.run(psPath, ProcessTable::psArguments, Shell::defaultTimeout);
        if (!output) {
            // tableRead stays false, which tells the main thread to do nothing.
            return request;
        }
        request.tableRead = true;
        const auto table = ProcessTable::parse(*output);
        const auto groups = policy.protectedGroups(table);
        for (auto& app : request.apps) {
            for (const auto& [pid, entry] : table) {
                // Matching is by the label taken from the command; a protected process is skipped
                // here and so is never signalled.
                if (ProcessTable::appLabel(entry.command) != app.name ||
                    policy.decide(entry, selfPIDs, groups).isProtected()) {
                    continue;
                }
                // A process whose identity can't be read is dropped along with it, keeping
                // processes and identities the same length.
                if (auto identity = reader.identity(entry)) {
                    app.processes.push_back(entry);
                    app.identities.push_back(std::move(*identity));
                }
            }
        }
        return request;
    };
    work_.offMain(std::move(read),
                  [this](const RequestedTargets& request) { signalRequestedTargets(request); });
}

void TollwardEngine::signalRequestedTargets(const RequestedTargets& request) {
    const ChangeScope scope(observers_);
    std::vector<std::string> names;
    for (const auto& app : request.apps) {
        names.push_back(app.name);
    }
    // Stopping resumed everything meanwhile; a pause landing now would outlast it unwatched.
    if (request.stops != stops_) {
        append(TollwardEvent::Kind::warning,
               "Watching was turned off, so nothing was done to " + TollwardEvent::listed(names));
        return;
    }
    if (!request.tableRead) {
        append(TollwardEvent::Kind::warning,
               "Couldn't read the process list, so nothing was done to " +
                   TollwardEvent::listed(names));
        return;
    }
    // 0 where the action has no signal number; suspend goes to pauseOnRequest before signo is
    // used.
    const int signo = signalNumber(request.action).value_or(0);
    Enforcer acting = enforcer();
    for (const auto& app : request.apps) {
        // An app with no unprotected process found is skipped without any event.
        if (app.processes.empty()) {
            continue;
        }
        if (request.action == EnforcementAction::suspend) {
            pauseOnRequest(app.name, app.processes, app.identities);
            continue;
        }
        // A process that ended or was replaced since the table was read is left alone.
        std::vector<std::int32_t> pids;
        std::vector<std::string> identities;
        for (std::size_t i = 0; i < app.processes.size(); ++i) {
            // Only the processes signalIfStill reports as signalled are kept for escalation and
            // the log.
            if (acting.signalIfStill(app.processes[i], signo, app.identities[i])) {
                pids.push_back(app.processes[i].pid);
                identities.push_back(app.identities[i]);
            }
        }
        // If nothing of this app was signalled, no event is added for it.
        if (pids.empty()) {
            continue;
        }
        if (request.action == EnforcementAction::terminate) {
            // Escalation covers only the signalled pids with their identities, after
            // terminateGraceSeconds.
            acting.scheduleTerminateEscalation(pids, identities, Enforcer::terminateGraceSeconds);
        }
        appendRequested(app.name, request.action);
    }
}

// Pauses only the processes not already paused or being paused for the app: e.g. if pids 10 and 11
// are found and 10 is in pausedOrPausing, only 11 goes into the entry and is stopped.
void TollwardEngine::pauseOnRequest(const std::string& app,
                                    const std::vector<ProcessEntry>& processes,
                                    const std::vector<std::string>& identities) {
    const Date at = now();
    const std::set<std::int32_t> paused = pausedOrPausing(app);
    // The 0 stands where pauseOnBreach passes the breach's byte count.
    SuspendedApp entry(app, {}, 0, at);
    std::vector<ProcessEntry> unpaused;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (!paused.contains(processes[i].pid)) {
            entry.pids.push_back(processes[i].pid);
            entry.starts.push_back(identities[i]);
            unpaused.push_back(processes[i]);
        }
    }
    // Paused already, as far as the table showed it.
    if (entry.pids.empty()) {
        return;
    }
    // Passes false here, where pauseOnBreach passes true.
    beginPause(
        std::move(entry), std::move(unpaused), false,
        [this, app](const Enforcer::Signalled& stopped, bool leftToOthers, Date pausedAt) {
            // An app whose other processes the program paused before is paused, whoever
            // stopped the rest.
            if (stopped.pids.empty() && leftToOthers && pausedPids(app).empty()) {
                appendLeftToOthers(app);
                if (settings_.notify && notifier_) {
                    notifier_(NotificationComposer::leftToOthersPlan(app));
                }
                return;
            }
            // Nothing stopped and nothing left to others: returns with no event.
            if (stopped.pids.empty()) {
                return;
            }
            listPaused(app, stopped, std::nullopt, pausedAt);
            appendRequested(app, EnforcementAction::suspend);
        },
        [this, app, at](const PauseFailure& failure) {
            // nullopt bytes makes tellPauseFailure report every failure of a user request, even a
            // repeat.
            tellPauseFailure(app, failure, std::nullopt, at);
        });
}

void TollwardEngine::appendRequested(const std::string& app, EnforcementAction action) {
    // A successful request forgets any remembered pause failure, so the same failure from a rule
    // later is told again.
    forgetPauseFailure(app);
    append(TollwardEvent::Kind::enforced,
           app + " → " + std::string(label(action)) + " (from notification)");
}

// Resumes the pids this entry carries together with every pid still stored for the app.
void TollwardEngine::resume(SuspendedApp app, std::optional<double> snoozeMinutes) {
    const ChangeScope scope(observers_);
    resumeApp(app.app, app.pids, snoozeMinutes);
}

void TollwardEngine::resumeApp(std::string app, const std::vector<std::int32_t>& alsoResume,
                               std::optional<double> snoozeMinutes) {
    followClockSetBack();
    // Every stored pid, unchecked: a process left stopped is worse than a stray SIGCONT.
    std::vector<std::int32_t> pids = pausedPids(app);
    for (const std::int32_t pid : alsoResume) {
        // Linear check so a pid both stored and passed in is sent only once.
        if (std::find(pids.begin(), pids.end(), pid) == pids.end()) {
            pids.push_back(pid);
        }
    }
    enforcer().resume(pids);
    // Removes every suspended_ entry for the app, not just the first.
    std::erase_if(suspended_, [&app](const SuspendedApp& entry) { return entry.app == app; });
    touch(EngineField::suspended);
    // Nothing of those is stopped yet, and now never will be.
    dropPauses(app);
    reviseResume(app);
    cooldown_.erase(app);
    // An explicit 0 turns snoozing off for this resume; only a missing value falls back to the
    // settings. E.g. 15 minutes set the snooze to now plus 900 seconds.
    const double minutes = snoozeMinutes.value_or(settings_.snoozeMinutes);
    std::string message = "Resumed " + app;
    if (minutes > 0) {
        snoozedUntil_[app] = now().adding(minutes * 60.0);
        touch(EngineField::snoozedUntil);
        message += " · snoozed " + std::to_string(Numeric::clampToInt64(minutes)) + "min";
    }
    saveSuspended({});
    append(TollwardEvent::Kind::info, std::move(message));
}

// Names neither suspended nor pausing are ignored; an app listed in both, or twice, is resumed
// once thanks to done.
void TollwardEngine::resumeApps(const std::vector<std::string>& names,
                                std::optional<double> snoozeMinutes) {
    const ChangeScope scope(observers_);
    std::vector<std::string> apps;
    for (const SuspendedApp& entry : suspended_) {
        apps.push_back(entry.app);
    }
    for (const Pause& pause : pausing_) {
        apps.push_back(pause.entry.app);
    }
    std::set<std::string> done;
    for (const std::string& app : apps) {
        if (std::find(names.begin(), names.end(), app) != names.end() && done.insert(app).second) {
            resumeApp(app, {}, snoozeMinutes);
        }
    }
}

// silent hides only the summary event; signals, clearing and saving happen the same.
void TollwardEngine::resumeAll(bool silent) {
    const ChangeScope scope(observers_);
    Enforcer acting = enforcer();
    for (const auto& entry : suspended_) {
        acting.resume(entry.pids);
    }
    // Each endPendingResume call must remove the key it is given, or these loops never end.
    while (!resumeShells_.empty()) {
        endPendingResume(resumeShells_.begin()->first);
    }
    while (!resumeTimers_.empty()) {
        endPendingResume(resumeTimers_.begin()->first);
    }
    // Counted before clearing; apps still being paused in pausing_ are not in the count.
    const std::size_t count = suspended_.size();
    suspended_.clear();
    // Nothing of theirs is stopped yet.
    pausing_.clear();
    if (count > 0) {
        touch(EngineField::suspended);
    }
    cooldown_.clear();
    saveSuspended({});
    if (!silent && count > 0) {
        append(TollwardEvent::Kind::info, "Resumed all (" + std::to_string(count) + ")");
    }
}

}  // namespace tollward

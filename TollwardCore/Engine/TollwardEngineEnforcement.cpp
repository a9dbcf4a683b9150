#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"

namespace tollward {

struct TollwardEngine::RequestedTargets {
    struct App {
        std::string name;
        // The unprotected processes of the app, each with its start time read just after the
        // table ("" where it could not be read).
        std::vector<std::int32_t> pids;
        std::vector<std::string> identities;
    };

    EnforcementAction action = EnforcementAction::warn;
    // The engine's count of stops when the request was made.
    std::uint64_t stops = 0;
    bool tableRead = false;
    std::vector<App> apps;
};

void TollwardEngine::enforceNow(std::vector<std::string> apps, EnforcementAction action) {
    const ChangeScope scope(observers_);
    if (!capabilities_.canEnforce || action == EnforcementAction::warn) {
        append(TollwardEvent::Kind::warning,
               capabilities_.enforcementBlockedReason().value_or("Can't step in on this edition"));
        return;
    }
    ProtectionPolicy policy = ProtectionPolicy::standard();
    policy.policies = settings_.appPolicies;
    // Only `ps` runs off the main thread; the services outlive the engine and this work.
    Enforcer reader = enforcer();
    CommandRunner& commands = dependencies_.commands;
    const std::string psPath = dependencies_.tools.ps;
    auto read = [reader, &commands, psPath, policy = std::move(policy), apps = std::move(apps),
                 action, stops = stops_]() mutable {
        RequestedTargets request{action, stops, false, {}};
        for (auto& name : apps) {
            request.apps.push_back({std::move(name), {}, {}});
        }
        // Our own chain first, so the table is as fresh as it can be when the signals go out.
        const auto selfPIDs = reader.selfPIDChain();
        const auto output = commands.run(psPath, ProcessTable::psArguments, Shell::defaultTimeout);
        if (!output) {
            return request;
        }
        request.tableRead = true;
        const auto table = ProcessTable::parse(*output);
        const auto groups = policy.protectedGroups(table);
        for (auto& app : request.apps) {
            for (const auto& [pid, entry] : table) {
                if (ProcessTable::appLabel(entry.command) == app.name &&
                    !policy.decide(entry, selfPIDs, groups).isProtected()) {
                    app.pids.push_back(pid);
                    app.identities.push_back(reader.startTime(pid).value_or(""));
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
    const int signo = signalNumber(request.action).value_or(0);
    Enforcer acting = enforcer();
    for (const auto& app : request.apps) {
        if (app.pids.empty()) {
            continue;
        }
        if (request.action == EnforcementAction::suspend) {
            pauseOnRequest(app.name, app.pids, app.identities);
            continue;
        }
        // A process that ended or was replaced since the table was read is left alone.
        std::vector<std::int32_t> pids;
        std::vector<std::string> identities;
        for (std::size_t i = 0; i < app.pids.size(); ++i) {
            if (acting.signalIfSame(app.pids[i], signo, app.identities[i])) {
                pids.push_back(app.pids[i]);
                identities.push_back(app.identities[i]);
            }
        }
        if (pids.empty()) {
            continue;
        }
        if (request.action == EnforcementAction::terminate) {
            acting.scheduleTerminateEscalation(pids, identities, Enforcer::terminateGraceSeconds);
        }
        appendRequested(app.name, request.action);
    }
}

void TollwardEngine::pauseOnRequest(const std::string& app, const std::vector<std::int32_t>& pids,
                                    const std::vector<std::string>& identities) {
    const Date at = now();
    beginPause(
        SuspendedApp(app, pids, 0, at, identities),
        [this, app, at](const Enforcer::Signalled& stopped) {
            if (stopped.pids.empty()) {
                return;
            }
            // An earlier entry of the app stays.
            suspended_.emplace_back(app, stopped.pids, 0, at, stopped.identities);
            touch(EngineField::suspended);
            appendRequested(app, EnforcementAction::suspend);
        },
        [this, app](const std::string& reason) {
            append(TollwardEvent::Kind::warning,
                   app + " → action failed (" + reason + ") (from notification)");
        });
}

void TollwardEngine::appendRequested(const std::string& app, EnforcementAction action) {
    append(TollwardEvent::Kind::enforced,
           app + " → " + std::string(label(action)) + " (from notification)");
}

void TollwardEngine::resume(SuspendedApp app, std::optional<double> snoozeMinutes) {
    const ChangeScope scope(observers_);
    followClockSetBack();
    // Every stored pid, unchecked: a process left stopped is worse than a stray SIGCONT.
    enforcer().resume(app.pids);
    const std::string id = app.id();
    std::erase_if(suspended_, [&id](const SuspendedApp& entry) { return entry.id() == id; });
    touch(EngineField::suspended);
    reviseResume(app.app);
    cooldown_.erase(app.app);
    const double minutes = snoozeMinutes.value_or(settings_.snoozeMinutes);
    std::string message = "Resumed " + app.app;
    if (minutes > 0) {
        snoozedUntil_[app.app] = now().adding(minutes * 60.0);
        touch(EngineField::snoozedUntil);
        message += " · snoozed " + std::to_string(Numeric::clampToInt64(minutes)) + "min";
    }
    saveSuspended();
    append(TollwardEvent::Kind::info, std::move(message));
}

void TollwardEngine::resumeApps(const std::vector<std::string>& names,
                                std::optional<double> snoozeMinutes) {
    const ChangeScope scope(observers_);
    const std::vector<SuspendedApp> paused = suspended_;
    for (const auto& entry : paused) {
        if (std::find(names.begin(), names.end(), entry.app) != names.end()) {
            resume(entry, snoozeMinutes);
        }
    }
}

void TollwardEngine::resumeAll(bool silent) {
    const ChangeScope scope(observers_);
    Enforcer acting = enforcer();
    for (const auto& entry : suspended_) {
        acting.resume(entry.pids);
    }
    while (!resumeShells_.empty()) {
        endResumeShell(resumeShells_.begin()->first);
    }
    const std::size_t count = suspended_.size();
    suspended_.clear();
    // Nothing of theirs is stopped yet.
    pausing_.clear();
    if (count > 0) {
        touch(EngineField::suspended);
    }
    cooldown_.clear();
    saveSuspended();
    if (!silent && count > 0) {
        append(TollwardEvent::Kind::info, "Resumed all (" + std::to_string(count) + ")");
    }
}

}  // namespace tollward

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Enforcement/PauseFailure.hpp"
#include "TollwardCore/Enforcement/SuspendedFile.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/AppPolicy.hpp"

namespace tollward {

// A pause never stops a process that a kill of this program at that instant would leave stopped
// for good: before the first stop the process is listed, with its start time, in a record that
// is on the disk, and a resume shell runs that will continue it. A shell launched but not yet
// recorded runs a script that names only listed processes, which is how the next start finds it.

void TollwardEngine::beginPause(SuspendedApp entry, std::vector<ProcessEntry> processes,
                                bool byRule, Pause::Done done, Pause::Failed failed) {
    // A process without a start time could not be told from a later holder of its pid. One
    // stopped by someone else is theirs to continue, so neither the record nor the shell written
    // before the stops names it; what the program stopped itself is listed already, and stays.
    const std::vector<std::int32_t> listed = pausedPids(entry.app);
    SuspendedApp known(entry.app, {}, entry.bytes, entry.at);
    std::vector<ProcessEntry> knownProcesses;
    bool leftToOthers = false;
    for (std::size_t i = 0; i < processes.size() && i < entry.starts.size(); ++i) {
        if (entry.starts[i].empty()) {
            continue;
        }
        const std::int32_t pid = processes[i].pid;
        if (std::find(listed.begin(), listed.end(), pid) == listed.end() &&
            dependencies_.signals.isStopped(pid)) {
            leftToOthers = true;
            continue;
        }
        known.pids.push_back(pid);
        known.starts.push_back(entry.starts[i]);
        knownProcesses.push_back(std::move(processes[i]));
    }
    if (known.pids.empty()) {
        // As a pause that finds them stopped at its stop: it stopped nothing.
        if (leftToOthers) {
            done({}, true, entry.at);
        } else {
            failed(PauseFailure::unidentified());
        }
        return;
    }
    const std::uint64_t serial = ++pauseSerial_;
    pausing_.push_back({serial, std::move(known), std::move(knownProcesses), byRule,
                        std::move(done), std::move(failed)});
    saveSuspended(work_.onMain<Persistence::SaveFailure>(
        [this, serial](const Persistence::SaveFailure& failure) {
            continuePause(serial, failure);
        }));
}

void TollwardEngine::continuePause(std::uint64_t serial, const Persistence::SaveFailure& failure) {
    const ChangeScope scope(observers_);
    // The pause's time moves back with the clock while its record is written.
    followClockSetBack();
    const auto found = std::find_if(pausing_.begin(), pausing_.end(), [serial](const Pause& pause) {
        return pause.serial == serial;
    });
    // The user resumed or held the app, or watching stopped, before anything was stopped.
    if (found == pausing_.end()) {
        return;
    }
    Pause pause = std::move(*found);
    pausing_.erase(found);
    const std::string& app = pause.entry.app;
    // Whatever was decided while the record was written holds: the last moment to yield.
    if (!stillWanted(pause)) {
        saveSuspended({});
        return;
    }
    if (failure) {
        saveSuspended({});
        pause.failed(PauseFailure::unrecorded(*failure));
        return;
    }
    // A process another pause stopped meanwhile is listed already, and not stopped again.
    const std::vector<std::int32_t> listed = pausedPids(app);
    std::vector<std::int32_t> covered = listed;
    for (const std::int32_t pid : pause.entry.pids) {
        if (std::find(covered.begin(), covered.end(), pid) == covered.end()) {
            covered.push_back(pid);
        }
    }
    if (covered.size() == listed.size()) {
        saveSuspended({});
        return;
    }
    if (!replaceResumeShell(app, covered, Enforcer::autoResumeSeconds)) {
        saveSuspended({});
        pause.failed(PauseFailure::noResume());
        return;
    }
    Enforcer acting = enforcer();
    Enforcer::Signalled stopped;
    bool leftToOthers = false;
    // What the program stopped itself is listed; any other process found stopped is someone
    // else's, and is neither stopped nor listed, so that nothing of this program continues it.
    for (std::size_t i = 0; i < pause.entry.pids.size(); ++i) {
        const std::int32_t pid = pause.entry.pids[i];
        if (std::find(listed.begin(), listed.end(), pid) != listed.end()) {
            continue;
        }
        const Enforcer::Stop stop = acting.stopIfRunning(pause.processes[i], pause.entry.starts[i]);
        if (stop == Enforcer::Stop::sent) {
            stopped.pids.push_back(pid);
            stopped.identities.push_back(pause.entry.starts[i]);
        }
        leftToOthers = leftToOthers || stop == Enforcer::Stop::leftToOthers;
    }
    pause.done(stopped, leftToOthers, pause.entry.at);
    // The shell resumes exactly what is paused now.
    reviseResume(app);
    saveSuspended({});
}

bool TollwardEngine::stillWanted(const Pause& pause) const {
    const std::string& app = pause.entry.app;
    if (settings_.appPolicies.policy(app) == AppPolicy::never) {
        return false;
    }
    if (!pause.byRule) {
        return true;
    }
    const Date at = now();
    if (isHeldByUser(app, at)) {
        return false;
    }
    // The rules, the action and the notifications as they are now.
    for (const RuleBreach& breach : breachesAt(at)) {
        if (breach.app == app) {
            return response(breach, true, std::nullopt).kind() == BreachResponse::Kind::enforce;
        }
    }
    return false;
}

bool TollwardEngine::dropPauses(const std::string& app) {
    return std::erase_if(pausing_, [&app](const Pause& pause) { return pause.entry.app == app; }) >
           0;
}

void TollwardEngine::listPaused(const std::string& app, const Enforcer::Signalled& stopped,
                                std::optional<std::uint64_t> breachBytes, Date at) {
    auto entry = std::find_if(suspended_.begin(), suspended_.end(),
                              [&app](const SuspendedApp& paused) { return paused.app == app; });
    if (entry == suspended_.end()) {
        entry = suspended_.insert(suspended_.end(), SuspendedApp(app, {}, 0, at));
    }
    // An earlier process that ended is let go of rather than listed on: its pid may be another
    // program's by now. So is one that runs again. A held process is tested itself, not its pid.
    Enforcer acting = enforcer();
    std::set<std::int32_t> unpaused;
    for (const std::int32_t pid : entry->pids) {
        if (!acting.isPaused(pid)) {
            unpaused.insert(pid);
        }
    }
    entry->forget(unpaused);
    for (const std::int32_t pid : unpaused) {
        dependencies_.signals.release(pid);
    }
    entry->add(SuspendedApp(app, stopped.pids, breachBytes.value_or(entry->bytes), at,
                            stopped.identities));
    // Dated by this run now.
    carriedPauses_.erase(app);
    touch(EngineField::suspended);
}

std::vector<std::int32_t> TollwardEngine::pausedPids(const std::string& app) const {
    std::vector<std::int32_t> pids;
    for (const SuspendedApp& entry : suspended_) {
        if (entry.app != app) {
            continue;
        }
        for (const std::int32_t pid : entry.pids) {
            if (std::find(pids.begin(), pids.end(), pid) == pids.end()) {
                pids.push_back(pid);
            }
        }
    }
    return pids;
}

std::set<std::int32_t> TollwardEngine::pausedOrPausing(const std::string& app) const {
    const std::vector<std::int32_t> paused = pausedPids(app);
    std::set<std::int32_t> pids(paused.begin(), paused.end());
    for (const Pause& pause : pausing_) {
        if (pause.entry.app == app) {
            pids.insert(pause.entry.pids.begin(), pause.entry.pids.end());
        }
    }
    return pids;
}

void TollwardEngine::endDuePauses(Date now) {
    std::vector<std::string> due;
    for (const SuspendedApp& entry : suspended_) {
        if (SuspendedApp::secondsLeft(suspended_, entry.app, now, Enforcer::autoResumeSeconds) ==
            0) {
            due.push_back(entry.app);
        }
    }
    if (due.empty()) {
        return;
    }
    for (const std::string& app : due) {
        endPause(app);
    }
    saveSuspended({});
}

void TollwardEngine::endPause(const std::string& app) {
    enforcer().resume(pausedPids(app));
    std::erase_if(suspended_, [&app](const SuspendedApp& entry) { return entry.app == app; });
    endPendingResume(app);
    touch(EngineField::suspended);
}

bool TollwardEngine::replaceResumeShell(const std::string& app,
                                        const std::vector<std::int32_t>& pids,
                                        std::int64_t delaySeconds) {
    Enforcer acting = enforcer();
    const auto shell = acting.scheduleAutoResume(pids, delaySeconds);
    if (!shell) {
        return false;
    }
    // The old one ends only now, so that no paused process is ever without a shell.
    endPendingResume(app);
    // Its start time is saved so that a run after this one, killed, ends only this shell.
    resumeShells_[app] = ResumeShell{*shell, acting.startTime(*shell).value_or(""), pids};
    return true;
}

void TollwardEngine::scheduleResume(const std::string& app, std::int64_t delaySeconds) {
    const std::vector<std::int32_t> pids = pausedPids(app);
    if (replaceResumeShell(app, pids, delaySeconds)) {
        return;
    }
    // Its script would continue processes no longer listed, whose pids may be another's by now.
    endPendingResume(app);
    // Without the detached shell the resume happens here, or at the latest when the program
    // quits and resumes every paused app.
    const std::int64_t minutes = (delaySeconds + 59) / 60;
    append(TollwardEvent::Kind::warning, "Could not start the automatic resume of " + app +
                                             " — it will be resumed in " + std::to_string(minutes) +
                                             " min, or when the program quits");
    // Ended with the pause it was set for, so that it never ends a later one.
    resumeTimers_[app] = work_.scheduleOnMain(static_cast<double>(delaySeconds), [this, app] {
        const ChangeScope scope(observers_);
        resumeTimers_.erase(app);
        endPause(app);
        saveSuspended({});
    });
}

void TollwardEngine::endPendingResume(const std::string& app) {
    if (const auto shell = resumeShells_.extract(app)) {
        dependencies_.signals.endDetached(shell.mapped().pid);
    }
    if (const auto timer = resumeTimers_.extract(app)) {
        work_.cancel(timer.mapped());
    }
}

void TollwardEngine::reviseResume(const std::string& app) {
    const std::vector<std::int32_t> pids = pausedPids(app);
    if (pids.empty()) {
        endPendingResume(app);
        return;
    }
    const auto shell = resumeShells_.find(app);
    if (shell == resumeShells_.end() ||
        std::set(shell->second.pids.begin(), shell->second.pids.end()) ==
            std::set(pids.begin(), pids.end())) {
        return;
    }
    // Its script would continue processes no longer listed, whose pids may be another's by now.
    scheduleResume(app,
                   SuspendedApp::secondsLeft(suspended_, app, now(), Enforcer::autoResumeSeconds));
}

std::string TollwardEngine::suspendedFileText() const {
    // Pauses on their way are listed too: a pause whose record is on the disk may stop its
    // processes at any moment.
    std::vector<SuspendedApp> listed = suspended_;
    for (const Pause& pause : pausing_) {
        listed.push_back(pause.entry);
    }
    return Json::dump(SuspendedFile::encode(listed, resumeShells_));
}

void TollwardEngine::saveSuspended(StateSaver::Written written) {
    saver_.save(
        std::string(Persistence::suspendedFile), [text = suspendedFileText()] { return text; },
        std::move(written));
}

}  // namespace tollward

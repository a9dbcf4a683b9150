#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Catalog/KnowledgePack.hpp"
#include "TollwardCore/Enforcement/Enforcer.hpp"
#include "TollwardCore/Enforcement/ProcessIdentity.hpp"
#include "TollwardCore/Enforcement/SuspendedFile.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"

namespace tollward {

namespace {

// What recovery did with one paused pid.
enum class Recovery {
    resumed,
    // Stopped, but its start time could not be read: it may still be the process paused.
    unchecked,
    // Gone, or another process has the pid now.
    leftAlone,
};

// SIGCONT to the pid when it is still the process paused, its start time read once, while the
// process is held.
Recovery recover(std::int32_t pid, const std::optional<std::string>& stored, Enforcer& acting,
                 ProcessSignals& signals, const Calendar& calendar) {
    if (!acting.isAlive(pid)) {
        return Recovery::leftAlone;
    }
    if (!stored || stored->empty()) {
        return signals.send(pid, SIGCONT) ? Recovery::resumed : Recovery::leftAlone;
    }
    bool read = false;
    bool unreadable = false;
    const bool sent = signals.sendChecked(pid, SIGCONT, [&] {
        read = true;
        const auto current = acting.startTime(pid);
        unreadable = !current;
        return current && ProcessIdentity::sameStart(*stored, *current, calendar);
    });
    if (sent) {
        return Recovery::resumed;
    }
    // One that runs is not paused, whoever it is.
    return read && unreadable && acting.isPaused(pid) ? Recovery::unchecked : Recovery::leftAlone;
}

// Every pid the file lists for the app, in all of its entries.
std::set<std::int32_t> listedPids(const std::vector<SuspendedApp>& listed, const std::string& app) {
    std::set<std::int32_t> pids;
    for (const SuspendedApp& entry : listed) {
        if (entry.app == app) {
            pids.insert(entry.pids.begin(), entry.pids.end());
        }
    }
    return pids;
}

// The file may have been written by anyone: only what is plainly a resume shell of ours for
// the app is ended, never pid 1 or below, this program or one of its ancestors.
void endEarlierShell(const std::string& app, const ResumeShell& shell,
                     const std::set<std::int32_t>& listed, const std::set<std::int32_t>& selfPIDs,
                     Enforcer& acting) {
    if (shell.pid > 1 && !selfPIDs.contains(shell.pid) &&
        acting.endEarlierResume(shell.pid, shell.start, listed) !=
            Enforcer::EarlierShell::leftAlone) {
        return;
    }
    TollwardLog::storage.info("left alone pid " + std::to_string(shell.pid) + ", which " +
                              std::string(Persistence::suspendedFile) +
                              " names as the resume shell of " + app +
                              ": not plainly one this program started");
}

// The earliest pause the file lists for the app: a shell of its pause started after it.
Date firstPause(const std::vector<SuspendedApp>& listed, const std::string& app) {
    std::optional<Date> first;
    for (const SuspendedApp& entry : listed) {
        if (entry.app == app && (!first || entry.at < *first)) {
            first = entry.at;
        }
    }
    return first.value_or(Date());
}

// The app of the file whose listed pids hold all of `pids`, if any.
std::optional<std::string> appResumedBy(const std::vector<SuspendedApp>& listed,
                                        const std::vector<std::int32_t>& pids) {
    for (const SuspendedApp& entry : listed) {
        const auto all = listedPids(listed, entry.app);
        if (std::all_of(pids.begin(), pids.end(), [&all](auto pid) { return all.contains(pid); })) {
            return entry.app;
        }
    }
    return std::nullopt;
}

// A run killed between starting a resume shell and saving it leaves a shell the file does not
// name: any group leader, but those `spared`, whose command line is a resume script for pids the
// file lists for one app and that started after that app's first pause. `mayEnd` says which
// apps' shells may go.
void endUnrecordedShells(const std::vector<SuspendedApp>& listed, const ProcessTable::Table& table,
                         const std::set<std::int32_t>& spared,
                         const std::function<bool(const std::string&)>& mayEnd, Enforcer& acting,
                         const std::string& shellPath) {
    for (const auto& [pid, entry] : table) {
        if (pid <= 1 || entry.pgid != pid || spared.contains(pid)) {
            continue;
        }
        const auto command = acting.commandLine(pid);
        const auto pids = command ? Enforcer::resumedPids(*command, shellPath) : std::nullopt;
        const auto app = pids ? appResumedBy(listed, *pids) : std::nullopt;
        if (!app || !mayEnd(*app)) {
            continue;
        }
        if (acting.endUnrecordedResume(pid, firstPause(listed, *app), listedPids(listed, *app)) ==
            Enforcer::EarlierShell::ended) {
            TollwardLog::storage.info("ended pid " + std::to_string(pid) + ", a resume shell of " +
                                      *app + " that an earlier run started but did not save");
        }
    }
}

}  // namespace

// The tools run first (hardware ports, then the program's own process chain), then the state
// files are read, then what a previous run left behind is repaired.
TollwardEngine::TollwardEngine(EngineDependencies dependencies, bool autoStart)
    : dependencies_(std::move(dependencies)),
      startedAwake_(dependencies_.executor.awakeSeconds()),
      interfaceNames_(InterfaceNames::current(dependencies_.commands, dependencies_.tools)),
      capabilities_(dependencies_.capabilities ? *dependencies_.capabilities
                                               : Capabilities::detect(AppEditions::current)),
      explanationStore_(KnowledgePack::entries()),
      selfPIDs_(Enforcer(dependencies_.commands, dependencies_.signals, dependencies_.executor,
                         dependencies_.tools)
                    .selfPIDChain()),
      notifier_(dependencies_.notifier),
      updateCheck_(dependencies_.updateCheck),
      explain_(dependencies_.explain),
      saver_(dependencies_.executor, dependencies_.stateDirectory),
      work_(dependencies_.executor) {
    const bool rewriteSettings = readStateFiles();
    auto listed =
        Persistence::load(Persistence::suspendedFile, SuspendedFile::decode, stateDirectory());
    calibrationCarried_ = budgetStorage_.calibratedAt.has_value();
    budgetBaselineCarried_ = budgetStorage_.interfaceBaseline.has_value();
    budgetStorage_.completeCalibrationDate(now(), dependencies_.calendar);
    recoverOrphansFromPreviousRun(listed);
    beginSettling();
    refreshBudget(now());
    if (rewriteSettings) {
        SettingsFile::save(settings_, stateDirectory());
    }
    // Applying the settings saves them, now in the profiles form.
    if (settings_.migratedFromLegacyPlan) {
        editSettings([](TollwardSettings& settings) { settings.migratedFromLegacyPlan = false; });
    }
    if (autoStart) {
        start();
    }
}

bool TollwardEngine::readStateFiles() {
    const std::filesystem::path& directory = stateDirectory();
    cloudExplanations_ = ExplanationCache::load(directory);
    // A user who already has settings is past onboarding; only a first launch goes through it.
    bool rewriteSettings = false;
    if (auto read = SettingsFile::load(directory)) {
        settings_ = std::move(*read);
        rewriteSettings = !settings_.onboarded;
        settings_.onboarded = true;
    }
    budgetStorage_ = readBudget(settings_.activeProfile(), directory);
    ledger_ = std::make_unique<UsageLedger>(settings_.requiredRetention(), settings_.sampleInterval,
                                            settings_.direction);
    if (const auto snapshot =
            Persistence::load(Persistence::ledgerFile, UsageLedger::Snapshot::decode, directory)) {
        ledger_->restore(*snapshot);
    }
    liveness_ = LivenessStats::load(directory).value_or(LivenessStats());
    enforcementHistory_ = Persistence::load(Persistence::enforcementHistoryFile,
                                            EnforcementHistory::fromJson, directory)
                              .value_or(EnforcementHistory());
    enforcementHistory_.carryOver();
    return rewriteSettings;
}

// A profile without a readable budget file starts an empty one for its plan.
BudgetStore TollwardEngine::readBudget(const PlanProfile& profile,
                                       const std::filesystem::path& directory) {
    return BudgetStore::load(profile.budgetFile, directory)
        .value_or(BudgetStore(profile.planGB, profile.billingCycleStartDay));
}

void TollwardEngine::recoverOrphansFromPreviousRun(
    const std::optional<SuspendedFile::Contents>& listed) {
    if (!listed || listed->apps.empty()) {
        return;
    }
    const ChangeScope scope(observers_);
    Enforcer acting = enforcer();
    std::vector<std::string> resumedApps;
    // Processes whose start time could not be read stay listed, to be resumed later.
    std::vector<SuspendedApp> kept;
    for (const SuspendedApp& entry : listed->apps) {
        bool resumed = false;
        SuspendedApp unchecked(entry.app, {}, entry.bytes, entry.at);
        std::vector<std::int32_t> seen;
        for (const std::int32_t pid : entry.pids) {
            if (std::find(seen.begin(), seen.end(), pid) != seen.end()) {
                continue;
            }
            seen.push_back(pid);
            const auto stored = entry.start(pid);
            switch (recover(pid, stored, acting, dependencies_.signals, dependencies_.calendar)) {
                case Recovery::resumed:
                    resumed = true;
                    break;
                case Recovery::unchecked:
                    unchecked.pids.push_back(pid);
                    unchecked.starts.push_back(*stored);
                    break;
                case Recovery::leftAlone:
                    break;
            }
        }
        if (resumed &&
            std::find(resumedApps.begin(), resumedApps.end(), entry.app) == resumedApps.end()) {
            resumedApps.push_back(entry.app);
        }
        if (unchecked.pids.empty()) {
            continue;
        }
        // Each app once, as files of earlier versions may list it more often.
        const auto listedBefore =
            std::find_if(kept.begin(), kept.end(),
                         [&entry](const SuspendedApp& paused) { return paused.app == entry.app; });
        if (listedBefore != kept.end()) {
            listedBefore->add(unchecked);
        } else {
            kept.push_back(std::move(unchecked));
        }
    }
    // Listed as paused, they are tried again when resumed, at stop and at quit, and by a
    // resume shell of this run when their pause is up.
    assign(suspended_, std::move(kept), EngineField::suspended);
    std::set<std::string> pausedApps;
    for (const SuspendedApp& entry : suspended_) {
        pausedApps.insert(entry.app);
    }
    // Once an app, also where no shell could start for it.
    for (const std::string& app : pausedApps) {
        scheduleResume(
            app, SuspendedApp::secondsLeft(suspended_, app, now(), Enforcer::autoResumeSeconds));
    }
    // The earlier run's shells would continue what this run resumed, whose pids may be
    // another's by then, or what it pauses again. One stays only where this run could not start
    // its own for an app still paused.
    const auto mayEnd = [this](const std::string& app) {
        return pausedPids(app).empty() || resumeShells_.contains(app);
    };
    std::set<std::int32_t> spared = selfPIDs_;
    for (const auto& [app, shell] : listed->shells) {
        spared.insert(shell.pid);
        if (mayEnd(app)) {
            endEarlierShell(app, shell, listedPids(listed->apps, app), selfPIDs_, acting);
        }
    }
    for (const auto& [app, shell] : resumeShells_) {
        spared.insert(shell.pid);
    }
    endUnrecordedShells(
        listed->apps,
        ProcessTable::parse(ProcessTable::capture(dependencies_.commands, dependencies_.tools)),
        spared, mayEnd, acting, dependencies_.tools.shell);
    if (suspended_.empty()) {
        Persistence::remove(Persistence::suspendedFile, stateDirectory());
    } else {
        saver_.saveNow(Persistence::suspendedFile, suspendedFileText());
    }
    if (!resumedApps.empty()) {
        append(TollwardEvent::Kind::warning, "Recovered from an unclean shutdown — resumed " +
                                                 TollwardEvent::listed(resumedApps));
    }
}

}  // namespace tollward

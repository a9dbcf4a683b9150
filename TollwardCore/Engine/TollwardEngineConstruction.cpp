#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Catalog/KnowledgePack.hpp"
#include "TollwardCore/Enforcement/Enforcer.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"

namespace tollward {

namespace {

bool contains(const std::vector<std::int32_t>& pids, std::int32_t pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// What recovery could not settle of a paused entry: processes it did not resume that are still
// alive and whose start time could not be read, so they may still be the ones paused. A process
// that now has another start time is someone else's and is dropped.
std::optional<SuspendedApp> unsettled(const SuspendedApp& entry,
                                      const std::vector<std::int32_t>& resumed, Enforcer& acting) {
    SuspendedApp kept(entry.app, {}, entry.bytes, entry.at);
    for (const std::int32_t pid : entry.pids) {
        if (contains(resumed, pid) || contains(kept.pids, pid) || !acting.isAlive(pid)) {
            continue;
        }
        const auto stored = entry.start(pid);
        if (!stored || stored->empty()) {
            continue;
        }
        const auto current = acting.startTime(pid);
        if (current && *current != *stored) {
            continue;
        }
        kept.pids.push_back(pid);
        kept.starts.push_back(*stored);
    }
    if (kept.pids.empty()) {
        return std::nullopt;
    }
    return kept;
}

}  // namespace

// The tools run first (hardware ports, then the program's own process chain), then the state
// files are read, then what a previous run left behind is repaired.
TollwardEngine::TollwardEngine(EngineDependencies dependencies, bool autoStart)
    : dependencies_(std::move(dependencies)),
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
    recoverOrphansFromPreviousRun();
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
        ledger_->restore(*snapshot, now());
    }
    liveness_ = LivenessStats::load(directory).value_or(LivenessStats());
    enforcementHistory_ = Persistence::load(Persistence::enforcementHistoryFile,
                                            EnforcementHistory::fromJson, directory)
                              .value_or(EnforcementHistory());
    return rewriteSettings;
}

// A profile without a readable budget file starts an empty one for its plan.
BudgetStore TollwardEngine::readBudget(const PlanProfile& profile,
                                       const std::filesystem::path& directory) {
    return BudgetStore::load(profile.budgetFile, directory)
        .value_or(BudgetStore(profile.planGB, profile.billingCycleStartDay));
}

void TollwardEngine::recoverOrphansFromPreviousRun() {
    const auto listed =
        Persistence::load(Persistence::suspendedFile, SuspendedApp::listFromJson, stateDirectory());
    if (!listed || listed->empty()) {
        return;
    }
    const ChangeScope scope(observers_);
    Enforcer acting = enforcer();
    std::vector<std::string> resumedApps;
    std::vector<SuspendedApp> kept;
    for (const SuspendedApp& entry : *listed) {
        const auto resumed = entry.resumeVerified(acting);
        if (!resumed.empty()) {
            resumedApps.push_back(entry.app);
        }
        if (auto rest = unsettled(entry, resumed, acting)) {
            kept.push_back(std::move(*rest));
        }
    }
    if (kept.empty()) {
        Persistence::remove(Persistence::suspendedFile, stateDirectory());
    } else {
        // Listed as paused, they are tried again when resumed, at stop and at quit.
        assign(suspended_, std::move(kept), EngineField::suspended);
        saveSuspended();
    }
    if (!resumedApps.empty()) {
        append(TollwardEvent::Kind::warning, "Recovered from an unclean shutdown — resumed " +
                                                 TollwardEvent::listed(resumedApps));
    }
}

}  // namespace tollward

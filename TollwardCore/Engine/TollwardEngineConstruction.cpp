#include <utility>

#include "TollwardCore/Catalog/KnowledgePack.hpp"
#include "TollwardCore/Enforcement/Enforcer.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"

namespace tollward {

// Members are filled in declaration order: the tools run first (hardware ports, then the
// program's own process chain), then the state files are read.
TollwardEngine::TollwardEngine(EngineDependencies dependencies)
    : dependencies_(std::move(dependencies)),
      interfaceNames_(InterfaceNames::current(dependencies_.commands)),
      capabilities_(dependencies_.capabilities ? *dependencies_.capabilities
                                               : Capabilities::detect(AppEditions::current)),
      explanationStore_(KnowledgePack::entries()),
      settings_(readSettings(dependencies_.stateDirectory)),
      budgetStorage_(readBudget(settings_.activeProfile(), dependencies_.stateDirectory)),
      ledger_(std::make_unique<UsageLedger>(settings_.requiredRetention(), settings_.sampleInterval,
                                            settings_.direction)),
      selfPIDs_(Enforcer(dependencies_.commands, dependencies_.signals, dependencies_.executor,
                         dependencies_.tools)
                    .selfPIDChain()),
      notifier_(dependencies_.notifier),
      updateCheck_(dependencies_.updateCheck),
      explain_(dependencies_.explain),
      work_(dependencies_.executor) {
    refreshBudget(now());
}

TollwardSettings TollwardEngine::readSettings(const std::filesystem::path& directory) {
    return SettingsFile::load(directory).value_or(TollwardSettings());
}

// A profile without a readable budget file starts an empty one for its plan.
BudgetStore TollwardEngine::readBudget(const PlanProfile& profile,
                                       const std::filesystem::path& directory) {
    return BudgetStore::load(profile.budgetFile, directory)
        .value_or(BudgetStore(profile.planGB, profile.billingCycleStartDay));
}

}  // namespace tollward

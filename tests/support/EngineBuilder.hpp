#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward::testing {

// Engines with made-up state, for tests of the engine and of the views that show it. Settings,
// budget and watch-time statistics go through the engine's own write paths (so they are
// applied and saved in the harness's state directory); everything else is stored as given.
class EngineBuilder {
public:
    EngineBuilder& status(MeteredStatus value);
    EngineBuilder& usage(std::vector<AppUsage> value);
    EngineBuilder& chronic(std::set<std::string> value);
    EngineBuilder& suspended(std::vector<SuspendedApp> value);
    // Newest first.
    EngineBuilder& events(std::deque<TollwardEvent> value);
    EngineBuilder& running(bool value);
    EngineBuilder& settings(TollwardSettings value);
    EngineBuilder& budget(BudgetStore value);
    EngineBuilder& liveness(LivenessStats value);
    EngineBuilder& idleTetherInterface(std::string value);
    EngineBuilder& capabilities(Capabilities value);
    EngineBuilder& updateCheck(UpdateCheckContext value);
    EngineBuilder& availableUpdate(TollwardEngine::AvailableUpdate value);
    EngineBuilder& enforcementHistory(EnforcementHistory value);
    EngineBuilder& protectedReasons(std::map<std::string, std::string> value);
    EngineBuilder& explain(ExplainContext value);

    // An engine over the harness's fakes, with every value given stored.
    [[nodiscard]] std::unique_ptr<TollwardEngine> build(EngineHarness& harness) const;

private:
    std::optional<MeteredStatus> status_;
    std::optional<std::vector<AppUsage>> usage_;
    std::optional<std::set<std::string>> chronic_;
    std::optional<std::vector<SuspendedApp>> suspended_;
    std::optional<std::deque<TollwardEvent>> events_;
    std::optional<bool> running_;
    std::optional<TollwardSettings> settings_;
    std::optional<BudgetStore> budget_;
    std::optional<LivenessStats> liveness_;
    std::optional<std::string> idleTetherInterface_;
    Capabilities capabilities_ = EngineHarness::fullCapabilities;
    std::optional<UpdateCheckContext> updateCheck_;
    std::optional<TollwardEngine::AvailableUpdate> availableUpdate_;
    std::optional<EnforcementHistory> enforcementHistory_;
    std::optional<std::map<std::string, std::string>> protectedReasons_;
    std::optional<ExplainContext> explain_;
};

}  // namespace tollward::testing

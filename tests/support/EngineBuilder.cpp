/*
 * Each fluent setter stores its value, and build makes an engine from the harness's dependencies,
 * then pushes in every value that was set. Update check and explain contexts go in at
 * construction. Settings and budget go through the engine's own setSettings and setBudget.
 * Everything else is written straight into engine state through EngineTestAccess. Values never set
 * are left as the engine made them.
 */
#include "tests/support/EngineBuilder.hpp"

#include <utility>

#include "tests/support/EngineTestAccess.hpp"

namespace tollward::testing {

// Every setter returns the builder, so calls chain:
// EngineBuilder().status(s).running(true).build(harness).
EngineBuilder& EngineBuilder::status(MeteredStatus value) {
    status_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::usage(std::vector<AppUsage> value) {
    usage_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::chronic(std::set<std::string> value) {
    chronic_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::suspended(std::vector<SuspendedApp> value) {
    suspended_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::events(std::deque<TollwardEvent> value) {
    events_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::running(bool value) {
    running_ = value;
    return *this;
}

EngineBuilder& EngineBuilder::settings(TollwardSettings value) {
    settings_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::budget(BudgetStore value) {
    budget_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::liveness(LivenessStats value) {
    liveness_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::idleTetherInterface(std::string value) {
    idleTetherInterface_ = std::move(value);
    return *this;
}

// Held as a plain value, not an optional, so it always reaches the harness's dependencies.
EngineBuilder& EngineBuilder::capabilities(Capabilities value) {
    capabilities_ = value;
    return *this;
}

EngineBuilder& EngineBuilder::updateCheck(UpdateCheckContext value) {
    updateCheck_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::availableUpdate(TollwardEngine::AvailableUpdate value) {
    availableUpdate_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::enforcementHistory(EnforcementHistory value) {
    enforcementHistory_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::protectedReasons(std::map<std::string, std::string> value) {
    protectedReasons_ = std::move(value);
    return *this;
}

EngineBuilder& EngineBuilder::explain(ExplainContext value) {
    explain_ = std::move(value);
    return *this;
}

// Const, so one builder can make several engines from the same values, each over the harness
// passed in.
std::unique_ptr<TollwardEngine> EngineBuilder::build(EngineHarness& harness) const {
    EngineDependencies dependencies = harness.dependencies(capabilities_);
    // These two are constructor dependencies, so they replace the harness's empty defaults before
    // the engine exists instead of being set afterwards.
    dependencies.updateCheck = updateCheck_;
    dependencies.explain = explain_;
    auto engine = std::make_unique<TollwardEngine>(std::move(dependencies));
    TollwardEngine& built = *engine;
    // The stored state is written first and settings and budget after it, so those write paths run
    // over an engine that already holds the given status, usage, suspended apps and events.
    if (status_) {
        EngineTestAccess::setStatus(built, *status_);
    }
    if (usage_) {
        EngineTestAccess::setUsage(built, *usage_);
    }
    if (chronic_) {
        EngineTestAccess::setChronic(built, *chronic_);
    }
    if (suspended_) {
        EngineTestAccess::setSuspended(built, *suspended_);
    }
    if (events_) {
        EngineTestAccess::setEvents(built, *events_);
    }
    // Checks that a value was given, not that it is true, so running(false) still stores false.
    if (running_) {
        EngineTestAccess::setRunning(built, *running_);
    }
    if (idleTetherInterface_) {
        EngineTestAccess::setIdleTetherInterface(built, *idleTetherInterface_);
    }
    if (availableUpdate_) {
        EngineTestAccess::setAvailableUpdate(built, *availableUpdate_);
    }
    if (enforcementHistory_) {
        EngineTestAccess::setEnforcementHistory(built, *enforcementHistory_);
    }
    if (protectedReasons_) {
        EngineTestAccess::setProtectedReasons(built, *protectedReasons_);
    }
    if (settings_) {
        built.setSettings(*settings_);
    }
    if (budget_) {
        built.setBudget(*budget_);
    }
    if (liveness_) {
        EngineTestAccess::setLiveness(built, *liveness_);
    }
    return engine;
}

}  // namespace tollward::testing

#pragma once

#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward::testing {

// Counts the calls an observer of the given fields receives.
struct CallCounter {
    CallCounter(TollwardEngine& engine, EngineFields fields)
        : subscription(engine.observe(fields, [this](const EngineFields&) { ++calls; })) {}

    int calls = 0;
    TollwardEngine::Subscription subscription;
};

}  // namespace tollward::testing

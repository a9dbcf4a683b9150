#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "TollwardCore/Engine/Capabilities.hpp"
#include "TollwardCore/Foundation/Calendar.hpp"
#include "TollwardCore/Foundation/Clock.hpp"
#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Online/ExplainContext.hpp"
#include "TollwardCore/Online/UpdateCheckContext.hpp"
#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/ProcessSignals.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/TetherDetector.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"

namespace tollward {

// Everything the engine reaches outside itself, handed over as one value. The referenced
// services must outlive the engine; the program passes the real ones (SystemEngineServices),
// tests pass fakes that record.
struct EngineDependencies {
    // The warning sink: called on the main thread with each warning to show.
    using Notifier = std::function<void(const NotificationPlan&)>;

    CommandRunner& commands;
    ProcessSignals& signals;
    Executor& executor;
    const Clock& clock;
    Calendar calendar;
    // Every state file is read from and written to this directory.
    std::filesystem::path stateDirectory;
    SystemToolPaths tools;
    TetherDetector::AddressScan addressScan;
    // Absent: warnings go nowhere.
    Notifier notifier;
    // Absent: detected from the process environment for this build's edition.
    std::optional<Capabilities> capabilities;
    // Absent: no update check.
    std::optional<UpdateCheckContext> updateCheck;
    // Absent: no online lookup.
    std::optional<ExplainContext> explain;
};

}  // namespace tollward

#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"

// What the tests of breach evaluation and warning delivery share: rules, a process table as
// `ps` prints it, and the fakes' records in readable form.
namespace tollward::testing {

inline constexpr std::uint64_t KiB = 1024;
inline constexpr std::uint64_t MiB = 1024 * 1024;

inline TollwardRule rule(double windowSeconds, std::uint64_t thresholdBytes, ActionLevel level) {
    return TollwardRule{Uuid::generate(), windowSeconds, thresholdBytes, level, true};
}

// Default settings whose active profile has only the given rules.
inline TollwardSettings settingsWithRules(std::vector<TollwardRule> rules,
                                          EnforcementAction action = EnforcementAction::suspend) {
    TollwardSettings settings;
    settings.setRules(std::move(rules));
    settings.enforcementAction = action;
    return settings;
}

// This tick's table as the engine gets it: `ps` answers the lines ("pid uid pgid command").
inline ProcessTable::Table processTable(EngineHarness& harness, const std::string& psLines) {
    harness.commands.answer(SystemToolPaths::current().ps, ProcessTable::psArguments, psLines);
    return ProcessTable::parse(ProcessTable::capture(harness.commands));
}

inline std::string signalName(int signo) {
    switch (signo) {
        case SIGSTOP:
            return "SIGSTOP";
        case SIGCONT:
            return "SIGCONT";
        case SIGTERM:
            return "SIGTERM";
        case SIGKILL:
            return "SIGKILL";
        default:
            return "signal " + std::to_string(signo);
    }
}

// The signals the made-up processes accepted, in order, as "SIGTERM 4101".
inline std::vector<std::string> acceptedSignals(const RecordingProcessSignals& processes) {
    std::vector<std::string> sent;
    for (const auto& signal : processes.signals()) {
        if (signal.accepted) {
            sent.push_back(signalName(signal.signo) + " " + std::to_string(signal.pid));
        }
    }
    return sent;
}

// The event log's messages, oldest first.
inline std::vector<std::string> eventMessages(const TollwardEngine& engine) {
    std::vector<std::string> messages;
    for (auto event = engine.events().rbegin(); event != engine.events().rend(); ++event) {
        messages.push_back(event->message);
    }
    return messages;
}

// One evaluation, and the work it hands on: a pause ends once its record is saved.
inline void evaluate(EngineHarness& harness, TollwardEngine& engine,
                     const ProcessTable::Table& table) {
    EngineTestAccess::evaluate(engine, table, harness.clock.now());
    harness.executor.runUntilIdle();
}

}  // namespace tollward::testing

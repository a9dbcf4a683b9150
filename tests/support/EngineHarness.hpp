#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Engine/Capabilities.hpp"
#include "TollwardCore/Engine/EngineDependencies.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "tests/support/CapturingLogSink.hpp"
#include "tests/support/ManualExecutor.hpp"
#include "tests/support/RecordingNotifier.hpp"
#include "tests/support/RecordingProcessSignals.hpp"
#include "tests/support/ScopedTimeZone.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"
#include "tests/support/SteppedClock.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward::testing {

// Everything an engine under test reaches, faked: a fresh state directory, a clock that moves
// with the manual executor, scripted tools, made-up processes, a recording warning sink and
// captured log lines, in the UTC time zone. The `ps` queries for one process's start time and
// command line are answered from `processes`, and its executable from the process table the test
// scripted; every other tool answers what the test scripts.
class EngineHarness {
public:
    // 2024-03-15 12:00:00 UTC.
    static constexpr Date defaultStart = Date::fromUnixTime(1710504000.0);
    // The full edition outside a sandbox.
    static inline const Capabilities fullCapabilities{AppEdition::pro, false, true};

    explicit EngineHarness(Date start = defaultStart);
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // With the given capabilities, so nothing depends on the test process's environment.
    [[nodiscard]] EngineDependencies dependencies(Capabilities capabilities = fullCapabilities);
    [[nodiscard]] std::unique_ptr<TollwardEngine> makeEngine(
        Capabilities capabilities = fullCapabilities);

    // Moves time on, running the timers that come due on the way.
    void advance(double seconds) { executor.advance(seconds); }

    [[nodiscard]] bool hasFile(std::string_view name) const;
    // The state file's JSON; absent when it is missing or not JSON.
    [[nodiscard]] std::optional<Json::Value> readJson(std::string_view name) const;
    // The state file's bytes, read as they are; absent when it is missing.
    [[nodiscard]] std::optional<std::string> readText(std::string_view name) const;
    void writeFile(std::string_view name, std::string_view contents) const;
    // The executable the scripted process table gives the pid.
    [[nodiscard]] std::optional<std::string> tableCommand(std::int32_t pid) const;

    ScopedTimeZone timeZone{"UTC0"};
    TemporaryDirectory directory;
    ManualExecutor executor;
    SteppedClock clock;
    ScriptedCommandRunner commands;
    RecordingProcessSignals processes;
    RecordingNotifier notifier;
    ScopedLogCapture log;
};

}  // namespace tollward::testing

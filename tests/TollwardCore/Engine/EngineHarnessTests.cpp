/*
 * Checks the test harness's fakes against the real Enforcer. A scripted process table answers
 * start-time queries and records the signals sent, and the harness clock advances only as the
 * manual executor runs its timers.
 */
#include "tests/support/EngineHarness.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "TollwardCore/Enforcement/Enforcer.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::RecordingProcessSignals;

// The engine's tests rely on the made-up processes behaving as real ones would.
TEST(EngineHarnessTests, MadeUpProcessesAnswerPsAndTakeSignals) {
    EngineHarness harness;
    harness.processes.addProcess(501, "Fri Mar 15 11:00:00 2024");
    harness.processes.addProcess(502);
    harness.processes.ignoreTerminate(502);
    const auto dependencies = harness.dependencies();
    Enforcer enforcer(dependencies.commands, dependencies.signals, dependencies.executor,
                      dependencies.tools);

    EXPECT_EQ(enforcer.startTime(501), "Fri Mar 15 11:00:00 2024");
    EXPECT_EQ(enforcer.startTime(503), std::nullopt);

    // Pid 503 was never added, so it drops out of the result; only processes that took the signal
    // are returned.
    EXPECT_EQ(enforcer.apply(EnforcementAction::suspend, {501, 503}), std::vector{501});
    EXPECT_TRUE(harness.processes.isStopped(501));
    EXPECT_EQ(enforcer.resume({501}), std::vector{501});
    EXPECT_FALSE(harness.processes.isStopped(501));

    // 502 ignores SIGTERM yet still counts as applied, because the signal was accepted. It stays
    // alive, and the last recorded signal shows the accepted SIGTERM.
    EXPECT_EQ(enforcer.apply(EnforcementAction::terminate, {501, 502}), (std::vector{501, 502}));
    EXPECT_FALSE(harness.processes.isAlive(501));
    EXPECT_TRUE(harness.processes.isAlive(502));
    EXPECT_EQ(harness.processes.signals().back(),
              (RecordingProcessSignals::Signal{502, SIGTERM, true}));
}

TEST(EngineHarnessTests, TheClockMovesWithTheExecutor) {
    EngineHarness harness;
    Date firedAt;
    harness.executor.scheduleOnMain(5.0, [&] { firedAt = harness.clock.now(); });
    harness.advance(10.0);
    EXPECT_EQ(firedAt, EngineHarness::defaultStart.adding(5.0));
    EXPECT_EQ(harness.clock.now(), EngineHarness::defaultStart.adding(10.0));
    // shift moves the clock without running timers: 10 s ahead, then back 3600 s, leaves the start
    // plus -3590 s.
    harness.clock.shift(-3600.0);
    EXPECT_EQ(harness.clock.now(), EngineHarness::defaultStart.adding(-3590.0));
}

}  // namespace
}  // namespace tollward

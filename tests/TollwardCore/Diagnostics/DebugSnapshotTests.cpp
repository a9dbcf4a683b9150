/*
 * Checks how a DebugSnapshot is put together. EngineFacts carries what the engine reports, and
 * capture adds the version strings, the state directory path with its isolation, a scan of that
 * directory and the current process's metrics. facts() builds engine facts by hand so capture can
 * be checked without an engine; the last test builds them from a real engine through
 * EngineFacts::of.
 */
#include "TollwardCore/Diagnostics/DebugSnapshot.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

// The compiled and rendered editions differ, and the one recorded tick of 0.4s makes the sampling
// history non-empty, so a capture that mixed up or dropped either would be caught.
DebugSnapshot::EngineFacts facts() {
    DebugSnapshot::EngineFacts engine{
        .compiledEdition = AppEdition::pro,
        .renderedEdition = AppEdition::appStore,
        .isRunning = true,
        .isMetered = false,
        .sampleInterval = 5.0,
        .sampling = {},
        .notifications = {.authorized = false,
                          .alertsEnabled = true,
                          .inAppChannelAvailable = true},
    };
    engine.sampling.recordCompleted(0.4, Date(10));
    return engine;
}

TEST(DebugSnapshotTests, CaptureTakesTheEngineFactsAndMeasuresTheRest) {
    testing::TemporaryDirectory state;
    // The two files give the scan something to list. The temporary directory is not the process's
    // real state directory, so its isolation must come out as transientSandbox.
    std::ofstream(state.path() / "settings.json") << "{}";
    std::ofstream(state.path() / "ledger.json.tmp") << "{";
    const auto engine = facts();

    const auto snapshot = DebugSnapshot::capture(engine, "1.4.0", "6.1.0", state.path());

    EXPECT_EQ(snapshot.compiledEdition, AppEdition::pro);
    EXPECT_EQ(snapshot.renderedEdition, AppEdition::appStore);
    EXPECT_EQ(snapshot.version, "1.4.0");
    EXPECT_EQ(snapshot.osVersion, "6.1.0");
    EXPECT_EQ(snapshot.stateDirectoryPath, state.path().string());
    EXPECT_EQ(snapshot.isolation, DebugStateTollward::Isolation::isolated(
                                      DebugStateTollward::Isolation::Reason::transientSandbox));
    EXPECT_EQ(snapshot.files, StateDirectoryReport::scan(state.path()));
    EXPECT_EQ(snapshot.files.size(), 2u);
    EXPECT_TRUE(snapshot.isRunning);
    EXPECT_FALSE(snapshot.isMetered);
    // The setting, even though the engine samples more slowly off a metered route.
    EXPECT_EQ(snapshot.sampleInterval, 5.0);
    EXPECT_EQ(snapshot.sampling, engine.sampling);
    EXPECT_EQ(snapshot.notifications, engine.notifications);
    // Process metrics come from the running test process itself, so only loose bounds can be
    // checked.
    ASSERT_TRUE(snapshot.process.has_value());
    EXPECT_GT(snapshot.process->residentBytes, 0u);
    EXPECT_GE(snapshot.process->threadCount, 1);
}

TEST(DebugSnapshotTests, MissingStateDirectoryStillNamesIt) {
    testing::TemporaryDirectory root;
    const auto missing = root.path() / "missing";
    // A directory that does not exist yields no files, yet its path is still reported.
    const auto snapshot = DebugSnapshot::capture(facts(), "1.4.0", "6.1.0", missing);
    EXPECT_TRUE(snapshot.files.empty());
    EXPECT_EQ(snapshot.stateDirectoryPath, missing.string());
}

TEST(DebugSnapshotTests, CaptureWithoutADirectoryUsesTheProcessStateDirectory) {
    // Without a path, capture falls back to Persistence::directory() and to the isolation of the
    // running process.
    const auto snapshot = DebugSnapshot::capture(facts(), "1.4.0", "6.1.0");
    EXPECT_EQ(snapshot.stateDirectoryPath, Persistence::directory().string());
    EXPECT_EQ(snapshot.isolation, DebugStateTollward::current());
}

TEST(DebugSnapshotTests, EngineFactsComeFromTheRunningEngine) {
    testing::EngineHarness harness;
    // The harness is built for the appStore edition, yet the compiled edition must still be
    // AppEditions::current, while the rendered one follows these capabilities.
    const auto engine = harness.makeEngine(Capabilities{AppEdition::appStore, true, true});
    engine->editSettings([](TollwardSettings& s) { s.sampleInterval = 7.5; });
    engine->setNotificationCapability(
        {.authorized = false, .alertsEnabled = true, .inAppChannelAvailable = true});

    const auto facts = DebugSnapshot::EngineFacts::of(*engine);

    EXPECT_EQ(facts.compiledEdition, AppEditions::current);
    EXPECT_EQ(facts.renderedEdition, AppEdition::appStore);
    // No call here starts the engine, so it reports not running.
    EXPECT_FALSE(facts.isRunning);
    EXPECT_FALSE(facts.isMetered);
    EXPECT_EQ(facts.sampleInterval, 7.5);
    EXPECT_EQ(facts.sampling, engine->sampling());
    EXPECT_EQ(facts.notifications, engine->notificationCapability());
}

}  // namespace
}  // namespace tollward

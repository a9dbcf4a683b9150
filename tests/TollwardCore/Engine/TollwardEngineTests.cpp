/*
 * Checks the engine's visible state and its change notifications through the test harness. It
 * covers a fresh engine's defaults, the event log capped at 200, notifications that fire only on
 * real changes, byte formatting and the event-kind round trip. Each test builds its own
 * EngineHarness, which supplies canned command answers, a clock, processes and a scratch
 * directory. EngineTestAccess reaches internals such as append and setUsage, and CallCounter
 * counts notifications for the EngineField it is given.
 */
#include "TollwardCore/Engine/TollwardEngine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/support/CallCounter.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using testing::CallCounter;
using testing::EngineBuilder;
using testing::EngineHarness;

TEST(TollwardEngineTests, AFreshEngineHasNotLookedAtTheNetworkYet) {
    EngineHarness harness;
    // The canned answer to the hardware-port listing is what gives interfaceNames its en0 → Wi-Fi
    // row below, so it must be registered before makeEngine.
    harness.commands.answer(SystemToolPaths::current().networksetup, {"-listallhardwareports"},
                            "Hardware Port: Wi-Fi\nDevice: en0\nEthernet Address: 0\n");
    const auto engine = harness.makeEngine();
    // No pass has run, so the status is not metered, has no interface or address, and carries only
    // the placeholder text.
    EXPECT_EQ(engine->status(), (MeteredStatus{false, "", "", "Not checked yet"}));
    EXPECT_FALSE(engine->isRunning());
    EXPECT_TRUE(engine->usage().empty());
    EXPECT_TRUE(engine->events().empty());
    EXPECT_EQ(engine->interfaceNames(), (InterfaceNames::Table{{"en0", "Wi-Fi"}}));
    EXPECT_EQ(engine->capabilities(), EngineHarness::fullCapabilities);
    EXPECT_EQ(engine->notificationCapability(), NotificationCapability());
    EXPECT_TRUE(engine->explanationStore().explanation("Safari").has_value());
    // The program's own process is always part of its protected chain.
    EXPECT_TRUE(EngineTestAccess::selfPIDs(*engine).contains(harness.processes.ownPid()));
    // The budget status exists from the start, for the default 30 GB plan.
    ASSERT_TRUE(engine->budgetStatus().has_value());
    // 30 × 1024³ = 32,212,254,720 bytes.
    EXPECT_EQ(engine->budgetStatus()->planBytes, 30ull * 1024 * 1024 * 1024);
    // Nothing is written until something changes.
    EXPECT_FALSE(harness.hasFile("settings.json"));
}

TEST(TollwardEngineTests, TheLogKeepsTheNewest200AndTellsOfEveryAppend) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    CallCounter events(*engine, {EngineField::events});
    // Each append notifies the events field once, so 200 appends give exactly 200 calls.
    for (int i = 1; i <= 200; ++i) {
        EngineTestAccess::append(*engine, TollwardEvent::Kind::info, "event " + std::to_string(i));
    }
    EXPECT_EQ(engine->events().size(), 200u);
    EXPECT_EQ(events.calls, 200);

    // Moving the clock lets the 201st event's timestamp be matched against now rather than the
    // starting time.
    harness.advance(1.0);
    EngineTestAccess::append(*engine, TollwardEvent::Kind::warning, "event 201");
    // The log stays at 200: the 201st append drops the oldest, "event 1", so the back is now
    // "event 2" and the front is the newest.
    ASSERT_EQ(engine->events().size(), 200u);
    EXPECT_EQ(events.calls, 201);
    const TollwardEvent& newest = engine->events().front();
    EXPECT_EQ(newest.message, "event 201");
    EXPECT_EQ(newest.kind, TollwardEvent::Kind::warning);
    EXPECT_EQ(newest.at, harness.clock.now());
    EXPECT_EQ(engine->events().back().message, "event 2");
    EXPECT_NE(newest.id, engine->events()[1].id);
}

TEST(TollwardEngineTests, EqualAssignmentsTellNobody) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    CallCounter capability(*engine, {EngineField::notificationCapability});
    CallCounter detail(*engine, {EngineField::detailApp});

    // Both values equal what the engine already holds, so neither field notifies.
    engine->setNotificationCapability(NotificationCapability());
    engine->setDetailApp(std::nullopt);
    EXPECT_EQ(capability.calls, 0);
    EXPECT_EQ(detail.calls, 0);

    // One real capability change gives one call; of the three detail assignments only "Mail" (from
    // none) and "Dropbox" change the value, so detail sees two.
    engine->setNotificationCapability(NotificationCapability{false, true, true});
    engine->setDetailApp("Mail");
    engine->setDetailApp("Mail");
    engine->setDetailApp("Dropbox");
    EXPECT_EQ(capability.calls, 1);
    EXPECT_EQ(detail.calls, 2);
    EXPECT_EQ(engine->detailApp(), "Dropbox");
}

TEST(TollwardEngineTests, WholeValuesTellOnlyOfRealChanges) {
    EngineHarness harness;
    const auto engine = EngineBuilder().usage({{"Mail", 10, {1}}}).build(harness);
    CallCounter usage(*engine, {EngineField::usage});
    // An equal usage vector is no change; only the bytes going from 10 to 11 notify.
    EngineTestAccess::setUsage(*engine, {{"Mail", 10, {1}}});
    EXPECT_EQ(usage.calls, 0);
    EngineTestAccess::setUsage(*engine, {{"Mail", 11, {1}}});
    EXPECT_EQ(usage.calls, 1);
}

TEST(TollwardEngineTests, BytesAreFormattedInMegabytesThenGigabytes) {
    EXPECT_EQ(TollwardEngine::format(0), "0.0 MB");
    // One byte short of a GiB still formats in MB and rounds to 1024.0 with one decimal; exactly 1
    // GiB switches to GB with two decimals.
    EXPECT_EQ(TollwardEngine::format(1024ull * 1024 * 1024 - 1), "1024.0 MB");
    EXPECT_EQ(TollwardEngine::format(1024ull * 1024 * 1024), "1.00 GB");
}

TEST(TollwardEngineTests, EventKindsConvertByTheirRawValues) {
    for (const auto kind : TollwardEvent::allKinds) {
        // Every kind must survive the round trip through its raw string.
        EXPECT_EQ(TollwardEvent::kindFromRawValue(TollwardEvent::rawValue(kind)), kind);
    }
    EXPECT_EQ(TollwardEvent::rawValue(TollwardEvent::Kind::enforced), "enforced");
    // The capitalised "Info" is rejected rather than matched to info.
    EXPECT_EQ(TollwardEvent::kindFromRawValue("Info"), std::nullopt);
}

}  // namespace
}  // namespace tollward

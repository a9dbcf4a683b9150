/*
 * Checks that `EngineChanges` turns engine field changes into its `changed` signal, passing on
 * only the fields it was built to observe. It also checks that either the adapter or the engine
 * may be destroyed first without a signal or a crash.
 */
#include "TollwardUI/Runtime/EngineChanges.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;

TEST(EngineChangesTests, EmitsTheObservedFieldsThatChanged) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    EngineChanges changes(*engine, {EngineField::detailApp, EngineField::settings});
    QSignalSpy spy(&changes, &EngineChanges::changed);

    engine->setDetailApp("Dropbox");
    ASSERT_EQ(spy.count(), 1);
    // The signal's single argument carries the set of fields that changed in that one update.
    const auto fields = spy.at(0).at(0).value<EngineFields>();
    EXPECT_TRUE(fields.contains(EngineField::detailApp));
    EXPECT_FALSE(fields.contains(EngineField::settings));

    // An equal value is no change, and a field nobody observes is not passed on.
    engine->setDetailApp("Dropbox");
    // The notification capability is not among the two observed fields, so this update must not
    // reach the spy.
    engine->setNotificationCapability({true, true, true});
    EXPECT_EQ(spy.count(), 1);
}

TEST(EngineChangesTests, OutlivesTheEngineQuietly) {
    auto harness = std::make_unique<EngineHarness>();
    auto engine = harness->makeEngine();
    EngineChanges changes(*engine, EngineFields::all());
    QSignalSpy spy(&changes, &EngineChanges::changed);
    // The engine and the harness go before the adapter, and their teardown must raise no signal.
    engine.reset();
    harness.reset();
    EXPECT_EQ(spy.count(), 0);
}

TEST(EngineChangesTests, AGoneAdapterHearsNothing) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    auto changes = std::make_unique<EngineChanges>(*engine, EngineFields::all());
    changes.reset();
    engine->setDetailApp("git");
    EXPECT_EQ(engine->detailApp(), "git");
}

}  // namespace
}  // namespace tollward

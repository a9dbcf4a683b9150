/*
 * Checks that DebugHooks::open does nothing while no openDebugPanel hook is set and, once one is
 * set, calls it exactly once with the engine passed in. The hook is static, so it is cleared again
 * before the check to leave later tests with none.
 */
#include "TollwardCore/Diagnostics/DebugHooks.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

TEST(DebugHooksTests, OpenCallsThePanelOnceWithTheEngineOnlyWhenOneIsAttached) {
    testing::EngineHarness harness;
    const auto engine = harness.makeEngine();
    ASSERT_FALSE(DebugHooks::openDebugPanel);
    ASSERT_FALSE(DebugHooks::refreshNotificationCapability);
    DebugHooks::open(*engine);

    std::vector<const TollwardEngine*> opened;
    DebugHooks::openDebugPanel = [&](TollwardEngine& e) { opened.push_back(&e); };
    DebugHooks::open(*engine);
    DebugHooks::openDebugPanel = nullptr;
    EXPECT_EQ(opened, std::vector<const TollwardEngine*>{engine.get()});
}

}  // namespace
}  // namespace tollward

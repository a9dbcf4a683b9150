#include "TollwardCore/Diagnostics/DebugHooks.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Isolation = DebugStateTollward::Isolation;

TEST(DebugHooksTests, WritesHappenOnlyOnIsolatedState) {
    int writes = 0;
    const auto change = [&] { ++writes; };
    EXPECT_FALSE(DebugHooks::performWrite(change, Isolation::realState()));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(
        DebugHooks::performWrite(change, Isolation::isolated(Isolation::Reason::explicitOverride)));
    EXPECT_EQ(writes, 1);
    // The test runner's own state is isolated.
    EXPECT_TRUE(DebugHooks::performWrite(change));
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(DebugHooks::performWrite(
        nullptr, Isolation::isolated(Isolation::Reason::transientSandbox)));
}

TEST(DebugHooksTests, HooksStartOutAbsent) {
    EXPECT_FALSE(DebugHooks::openDebugPanel);
    EXPECT_FALSE(DebugHooks::refreshNotificationCapability);
}

}  // namespace
}  // namespace tollward

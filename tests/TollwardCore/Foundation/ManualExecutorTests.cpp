/*
 * The executor runs nothing until advance moves its clock. It then runs due work in time order,
 * skipping cancelled entries. By 4 s that gives m, then r at 2, o at 3 and r at 4, with x
 * cancelled. At 5 s b runs, then the p it posts.
 */
#include "tests/support/ManualExecutor.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tollward {
namespace {

TEST(ManualExecutorTests, RunsTimersInTimeOrderAndHonoursCancellation) {
    testing::ManualExecutor executor;
    std::string trace;
    executor.postToMain([&] { trace += "m"; });
    const auto repeating = executor.startRepeating(2.0, [&] { trace += "r"; });
    executor.scheduleOnMain(3.0, [&] { trace += "o"; });
    const auto cancelled = executor.scheduleOnMain(1.0, [&] { trace += "x"; });
    executor.runInBackgroundAfter(5.0, [&] {
        trace += "b";
        executor.postToMain([&] { trace += "p"; });
    });
    executor.cancel(cancelled);
    EXPECT_EQ(trace, "");
    executor.advance(4.0);
    EXPECT_EQ(trace, "mror");
    EXPECT_DOUBLE_EQ(executor.awakeSeconds(), 4.0);
    executor.advance(1.0);
    EXPECT_EQ(trace, "mrorbp");
    // Once the repeating timer is cancelled, its run due at 6 s and every later one never happen.
    executor.cancel(repeating);
    executor.advance(10.0);
    EXPECT_EQ(trace, "mrorbp");
}

}  // namespace
}  // namespace tollward

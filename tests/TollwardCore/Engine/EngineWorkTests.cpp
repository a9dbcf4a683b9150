/*
 * Checks that EngineWork hands posts, one-shot and repeating timers and background jobs to an
 * executor while it lives. Its destruction cancels its timers and drops any main-thread callbacks
 * still queued.
 */
#include "TollwardCore/Engine/EngineWork.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/ManualExecutor.hpp"

namespace tollward {
namespace {

using testing::ManualExecutor;

TEST(EngineWorkTests, RunsWhileItsOwnerLives) {
    ManualExecutor executor;
    EngineWork work(executor);
    int posted = 0;
    int once = 0;
    int repeated = 0;
    int completed = 0;
    work.postToMain([&posted] { ++posted; });
    work.scheduleOnMain(2.0, [&once] { ++once; });
    const auto timer = work.startRepeating(1.0, [&repeated] { ++repeated; });
    work.offMain([] { return 41; }, [&completed](int result) { completed = result + 1; });
    // Over 3 s the 1 s repeater fires three times and the 2 s one-shot once. After cancel, three
    // more seconds add nothing, and no timer is left registered.
    executor.advance(3.0);
    work.cancel(timer);
    executor.advance(3.0);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 3);
    // The background result 41 reaches the main-thread completion, which stores 42.
    EXPECT_EQ(completed, 42);
    EXPECT_EQ(executor.timerCount(), 0u);
}

TEST(EngineWorkTests, NothingComesBackOnceItsOwnerIsGone) {
    ManualExecutor executor;
    int calls = 0;
    int backgroundRuns = 0;
    {
        EngineWork work(executor);
        work.startRepeating(5.0, [&calls] { ++calls; });
        work.scheduleOnMain(1.0, [&calls] { ++calls; });
        work.postToMain([&calls] { ++calls; });
        work.offMain(
            [&backgroundRuns] {
                ++backgroundRuns;
                return 1;
            },
            [&calls](int) { ++calls; });
    }
    // The timers went with their owner; what was already queued finds it gone.
    EXPECT_EQ(executor.timerCount(), 0u);
    // Advancing past every delay shows that none of the queued main-thread callbacks reaches the
    // counter.
    executor.advance(10.0);
    EXPECT_EQ(calls, 0);
    // Background work holds only its own values, so it may still run.
    EXPECT_EQ(backgroundRuns, 1);
}

}  // namespace
}  // namespace tollward

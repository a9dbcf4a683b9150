/*
 * Checks `QtExecutor`, the Qt-event-loop executor. Background work runs on other threads, while
 * `postToMain` and timers run on the main thread. Timers can be cancelled, the awake clock
 * advances with timer waits, and `shutDown` waits for running work and drops everything else. Most
 * tests spin the event loop through `waitForEvents` until a flag flips, and `OneCore` pins the
 * test to one processor to show that a blocked save does not starve other background work.
 */
#include "TollwardUI/Runtime/QtExecutor.hpp"

#include <gtest/gtest.h>
#include <sched.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "TollwardCore/Engine/StateSaver.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"
#include "tests/support/qt/QtWait.hpp"

namespace tollward {
namespace {

using testing::TemporaryDirectory;
using testing::waitFor;
using testing::waitForEvents;

bool onMainThread() {
    // Compares the running thread with the thread that owns the application object.
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the event loop until a one-shot timer of `seconds` has fired.
void letTimePass(QtExecutor& executor, double seconds) {
    bool fired = false;
    // The end of the wait is marked by a timer of the executor itself, the kind of wait the
    // awake-time test expects to be counted.
    executor.scheduleOnMain(seconds, [&] { fired = true; });
    ASSERT_TRUE(waitForEvents([&] { return fired; }));
}

TEST(QtExecutorTests, BackgroundWorkRunsOffTheMainThreadAndPostsBackInOrder) {
    QtExecutor executor;
    std::vector<int> order;
    std::atomic<int> offMain{0};
    for (int i = 0; i < 8; ++i) {
        executor.runInBackground([&, i] {
            if (!onMainThread()) {
                ++offMain;
            }
            executor.postToMain([&, i] {
                EXPECT_TRUE(onMainThread());
                order.push_back(i);
            });
        });
    }
    executor.postToMain([&] { order.push_back(100); });
    executor.postToMain([&] { order.push_back(101); });
    ASSERT_TRUE(waitForEvents([&] { return order.size() == 10; }));
    // All eight background tasks ran off the main thread; the ten entries are the eight posts back
    // plus 100 and 101.
    EXPECT_EQ(offMain, 8);
    // Posts from one thread keep their order; those of other threads may land between them.
    const auto first = std::find(order.begin(), order.end(), 100);
    const auto second = std::find(order.begin(), order.end(), 101);
    ASSERT_NE(second, order.end());
    EXPECT_LT(first, second);
}

TEST(QtExecutorTests, OneShotTimersFireOnceUnlessCancelled) {
    QtExecutor executor;
    int fired = 0;
    int cancelled = 0;
    const auto kept = executor.scheduleOnMain(0.01, [&] {
        EXPECT_TRUE(onMainThread());
        ++fired;
    });
    executor.cancel(executor.scheduleOnMain(0.01, [&] { ++cancelled; }));
    letTimePass(executor, 0.05);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    // Cancelling a timer that has already fired, or an id that was never issued such as 12345,
    // must have no effect.
    executor.cancel(kept);  // finished: ignored
    executor.cancel(12345);
}

// The time awake counts what the timers wait, from when the executor was made.
TEST(QtExecutorTests, TheTimeAwakeCountsWhatTheTimersWait) {
    QtExecutor executor;
    const double made = executor.awakeSeconds();
    EXPECT_GE(made, 0.0);
    letTimePass(executor, 0.05);
    const double waited = executor.awakeSeconds();
    // The bound allows 5%: at least 0.0475 seconds must be counted for a 0.05-second timer.
    EXPECT_GE(waited - made, 0.05 * 0.95) << "a coarse timer may fire a little early";
    letTimePass(executor, 0.02);
    EXPECT_GT(executor.awakeSeconds(), waited);
}

TEST(QtExecutorTests, RepeatingTimersFireUntilCancelledEvenFromTheirOwnTask) {
    QtExecutor executor;
    int count = 0;
    Executor::TimerId timer = 0;
    // `timer` is captured by reference, and the first firing comes from the event loop after
    // `startRepeating` has returned. The task therefore reads the real id when it cancels itself
    // on the third run.
    timer = executor.startRepeating(0.005, [&] {
        if (++count == 3) {
            executor.cancel(timer);
        }
    });
    ASSERT_TRUE(waitForEvents([&] { return count >= 3; }));
    // Another 50 ms, ten periods of 5 ms, passes to show that no fourth firing follows the
    // self-cancel.
    letTimePass(executor, 0.05);
    EXPECT_EQ(count, 3);
}

TEST(QtExecutorTests, DelayedBackgroundWorkRunsOffTheMainThread) {
    QtExecutor executor;
    std::atomic<int> ran{0};
    std::atomic<bool> offMain{false};
    // The task is scheduled from a thread other than the main one, and that thread is joined
    // before the wait, so only the executor can run the task.
    std::thread([&] {
        executor.runInBackgroundAfter(0.01, [&] {
            offMain = !onMainThread();
            ++ran;
        });
    }).join();
    ASSERT_TRUE(waitForEvents([&] { return ran == 1; }));
    EXPECT_TRUE(offMain);
}

TEST(QtExecutorTests, ShutDownWaitsForRunningWorkAndDropsTheRest) {
    QtExecutor executor;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    executor.runInBackground([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    bool queuedRan = false;
    executor.postToMain([&] { queuedRan = true; });
    bool timerRan = false;
    executor.startRepeating(0.001, [&] { timerRan = true; });
    ASSERT_TRUE(waitForEvents([&] { return started.load(); }));
    // The flags are cleared once the background task has started, so only posts and ticks that run
    // after this point count.
    queuedRan = false;
    timerRan = false;
    executor.postToMain([&] { queuedRan = true; });

    executor.shutDown();
    // The background task sleeps 50 ms, so `finished` is true only if `shutDown` blocked until the
    // task returned.
    EXPECT_TRUE(finished) << "shutDown returned while work was still running";

    std::atomic<bool> lateWork{false};
    executor.runInBackground([&] { lateWork = true; });
    executor.postToMain([&] { queuedRan = true; });
    executor.scheduleOnMain(0, [&] { timerRan = true; });
    bool marker = false;
    // A plain Qt timer outside the executor gives the event loop 20 ms, in which any undropped
    // post, timer or background task would have run.
    QTimer::singleShot(20, [&] { marker = true; });
    ASSERT_TRUE(waitForEvents([&] { return marker; }));
    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(lateWork);
}

// This thread and those it starts run on one core while it lives.
class OneCore {
public:
    // Pid 0 means the calling thread. The first processor in the saved mask becomes the only one,
    // and on Linux threads started later inherit this mask.
    OneCore() {
        ::sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        ::sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { ::sched_setaffinity(0, sizeof before_, &before_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t before_{};
};

// A save that the disk holds up for as long as it likes takes one background thread; a sampling
// pass handed over meanwhile still runs, also on a machine of one core.
TEST(QtExecutorTests, AHeldSaveHoldsUpNoPassOnOneCore) {
    const OneCore oneCore;
    QtExecutor executor;
    std::promise<void> diskDone;
    const std::shared_future<void> disk = diskDone.get_future().share();
    TemporaryDirectory directory;
    StateSaver saver(executor, directory.path());
    std::atomic<bool> writing{false};
    saver.save("ledger.json", [&writing, disk] {
        writing = true;
        disk.wait();
        return std::string("{}");
    });
    ASSERT_TRUE(waitFor([&writing] { return writing.load(); }));
    std::atomic<bool> passed{false};
    executor.runInBackground([&passed] { passed = true; });
    EXPECT_TRUE(waitFor([&passed] { return passed.load(); }));
    // The disk is released before `shutDown`, which waits for the held save to finish.
    diskDone.set_value();
    executor.shutDown();
}

// Each row traces the conversion: negative and NaN seconds give 0, 0.0001 s rounds up to 1 ms
// rather than down to 0, and 1.5 s gives 1500. Both 1e12 s and infinity clamp to the largest int.
TEST(QtExecutorTests, SecondsBecomeWholeMillisecondsWithinRange) {
    const struct {
        double seconds;
        int milliseconds;
    } table[] = {
        {0.0, 0},
        {-1.0, 0},
        {std::nan(""), 0},
        {0.0001, 1},
        {1.5, 1500},
        {5.0, 5000},
        {1e12, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const auto& row : table) {
        EXPECT_EQ(QtExecutor::milliseconds(row.seconds), row.milliseconds) << row.seconds;
    }
}

}  // namespace
}  // namespace tollward

#include "Tollward/AppDelegate.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <QApplication>
#include <QTimer>

namespace tollward {
namespace {

// Each signal is directed at this thread, where the delegate blocks it, so only its descriptor
// sees it.
TEST(AppDelegateTests, ATerminationSignalRunsTheCleanupOnceAndLeavesTheLoopWithStatusZero) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int cleanups = 0;
        AppDelegate delegate([&] { ++cleanups; });
        ASSERT_TRUE(delegate.installTermination());
        QTimer::singleShot(0, [signal] { pthread_kill(pthread_self(), signal); });
        // Should the signal go unseen, the loop ends anyway, with another status.
        QTimer::singleShot(30000, &delegate, [] { QCoreApplication::exit(99); });
        // Leaving the loop also announces the quit, which must not clean up again.
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(cleanups, 1);
        EXPECT_TRUE(delegate.hasCleanedUp());
    }
}

TEST(AppDelegateTests, QuittingCleansUpOnce) {
    int cleanups = 0;
    AppDelegate delegate([&] { ++cleanups; });
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QApplication::exec();
    EXPECT_EQ(cleanups, 1);
    delegate.cleanUp();
    EXPECT_EQ(cleanups, 1);
}

}  // namespace
}  // namespace tollward

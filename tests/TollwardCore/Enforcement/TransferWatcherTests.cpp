/*
 * Tests TransferWatcher, which lets an app go on moving data after allow() until it has been quiet
 * for two minutes. Each stillAllowed() call reports the bytes seen at a given time. A reading of
 * 262144 bytes or more restarts the quiet stretch, and a smaller reading lets it run. The
 * allowance ends, and is removed, once 120 s have passed since quiet began or more than 120 s
 * since the previous reading.
 */
#include "TollwardCore/Enforcement/TransferWatcher.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using BlockedAppTrigger::TransferWatcher;

TEST(TransferWatcherTests, EndsAfterTwoQuietMinutes) {
    TransferWatcher watcher;
    const Date start(5000);
    watcher.allow("Dropbox", start);
    double t = 0;
    for (; t < 60; t += 5) {
        EXPECT_TRUE(watcher.stillAllowed("Dropbox", 300000, start.adding(t)));
    }
    // Quiet begins at the first small reading, at t = 60, so the allowance lasts through 175 and
    // ends at 180.
    const double quietFrom = t;
    for (; t <= quietFrom + 115; t += 5) {
        EXPECT_TRUE(watcher.stillAllowed("Dropbox", 1000, start.adding(t))) << t;
    }
    EXPECT_FALSE(watcher.stillAllowed("Dropbox", 1000, start.adding(quietFrom + 120)));
    EXPECT_FALSE(watcher.isAllowing("Dropbox"));
}

TEST(TransferWatcherTests, MovingDataRestartsTheQuietStretch) {
    TransferWatcher watcher;
    watcher.allow("Dropbox", Date(0));
    EXPECT_TRUE(watcher.stillAllowed("Dropbox", 10, Date(0)));
    // 262144 bytes counts as moving and resets the quiet stretch, while one byte fewer is quiet,
    // so quiet starting at 200 ends the allowance at 320.
    EXPECT_TRUE(watcher.stillAllowed("Dropbox", 262144, Date(100)));
    EXPECT_TRUE(watcher.stillAllowed("Dropbox", 262143, Date(200)));
    EXPECT_TRUE(watcher.stillAllowed("Dropbox", 0, Date(319)));
    EXPECT_FALSE(watcher.stillAllowed("Dropbox", 0, Date(320)));
}

TEST(TransferWatcherTests, UnobservedForMoreThanTwoMinutesEnds) {
    TransferWatcher watcher;
    watcher.allow("A", Date(0));
    EXPECT_TRUE(watcher.stillAllowed("A", 500000, Date(120)));
    // The gap from 120 to 241 is 121 s, so even a large reading comes too late.
    EXPECT_FALSE(watcher.stillAllowed("A", 500000, Date(241)));
    EXPECT_FALSE(watcher.isAllowing("A"));
}

TEST(TransferWatcherTests, AllowRestartsAndCancelAndUnknownApps) {
    TransferWatcher watcher;
    EXPECT_FALSE(watcher.stillAllowed("A", 500000, Date(0)));
    // An unknown app is not allowed, and the call adds no entry to the watcher.
    EXPECT_EQ(watcher, TransferWatcher());

    watcher.allow("A", Date(0));
    EXPECT_TRUE(watcher.stillAllowed("A", 0, Date(10)));   // quiet from 10
    watcher.allow("A", Date(100));                         // forgets that
    EXPECT_TRUE(watcher.stillAllowed("A", 0, Date(200)));  // quiet from 200
    EXPECT_TRUE(watcher.stillAllowed("A", 0, Date(310)));
    // The second allow() discards the quiet stretch that began at 10, so the end falls at 320
    // rather than 130.
    EXPECT_FALSE(watcher.stillAllowed("A", 0, Date(320)));

    watcher.allow("B", Date(0));
    EXPECT_TRUE(watcher.isAllowing("B"));
    watcher.cancel("B");
    // Cancelling an app that was never allowed has no effect.
    watcher.cancel("C");
    EXPECT_FALSE(watcher.isAllowing("B"));
}

}  // namespace
}  // namespace tollward

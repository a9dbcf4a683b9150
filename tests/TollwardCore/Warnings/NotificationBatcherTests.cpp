/*
 * Drives `NotificationBatcher`, which collects rule breaches into one time window and hands them
 * all back together. The first non-empty offer starts the window. Later offers add to the held
 * set, keeping one breach per app name. An offer at or after the window's end returns everything
 * and resets the batcher. `flush` empties it at any time. The default window is five seconds, and
 * the constructor can set another length.
 */
#include "TollwardCore/Warnings/NotificationBatcher.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tollward {
namespace {

// Every breach uses the same rule, apart from its level, so the app name, level and bytes are the
// only things that differ between breaches.
RuleBreach breach(const std::string& app, ActionLevel level, std::uint64_t bytes = 1000) {
    return {app,
            TollwardRule{"5F1D3A4C-2B6E-4C7D-8E9F-0A1B2C3D4E5F", 3600, 500, level, true},
            bytes,
            {}};
}

using Breaches = std::vector<RuleBreach>;

TEST(NotificationBatcherTests, ReleasesEverythingExactlyFiveSecondsAfterTheFirstBreach) {
    NotificationBatcher batcher;
    const auto a = breach("A", ActionLevel::notify);
    EXPECT_EQ(batcher.offer({a}, Date(100)), std::nullopt);
    EXPECT_EQ(batcher.firstSeenAt(), Date(100));
    // 104.9 is still inside the window opened at 100. The release happens exactly when 105 is
    // reached, and it also clears `firstSeenAt`.
    EXPECT_EQ(batcher.offer({}, Date(104.9)), std::nullopt);
    EXPECT_EQ(batcher.offer({}, Date(105)), Breaches{a});
    EXPECT_TRUE(batcher.isEmpty());
    EXPECT_EQ(batcher.firstSeenAt(), std::nullopt);

    // The next breach opens a new window from its own time.
    const auto b = breach("B", ActionLevel::ask);
    // A new window starts at 107, so it closes at 112 and not five seconds after the old one.
    EXPECT_EQ(batcher.offer({b}, Date(107)), std::nullopt);
    EXPECT_EQ(batcher.offer({}, Date(111.9)), std::nullopt);
    EXPECT_EQ(batcher.offer({}, Date(112)), Breaches{b});
}

TEST(NotificationBatcherTests, KeepsOneBreachPerAppAtItsHighestLevelInArrivalOrder) {
    NotificationBatcher batcher;
    const auto aEnforce = breach("A", ActionLevel::enforce, 9000);
    const auto bAsk = breach("B", ActionLevel::ask);
    EXPECT_EQ(batcher.offer({breach("A", ActionLevel::notify)}, Date(0)), std::nullopt);
    EXPECT_EQ(batcher.offer({bAsk}, Date(3)), std::nullopt);
    // A higher level replaces A's held breach but keeps A's first slot, so A is released first.
    // App names are case-sensitive, so "a" is held as a separate app.
    EXPECT_EQ(batcher.offer({aEnforce, breach("a", ActionLevel::notify)}, Date(4)), std::nullopt);
    EXPECT_EQ(batcher.offer({}, Date(5)),
              (Breaches{aEnforce, bAsk, breach("a", ActionLevel::notify)}));

    // A lower or equal level leaves the held breach as it arrived, bytes included.
    const auto aAsk = breach("A", ActionLevel::ask, 100);
    EXPECT_EQ(batcher.offer({aAsk}, Date(10)), std::nullopt);
    EXPECT_EQ(batcher.offer({breach("A", ActionLevel::notify, 999'999)}, Date(12)), std::nullopt);
    EXPECT_EQ(batcher.offer({breach("A", ActionLevel::ask, 999'999)}, Date(13)), std::nullopt);
    // The ask from time 10 is kept as it arrived. The later notify is lower and the later ask is
    // only equal, so neither replaces it, even with larger bytes.
    EXPECT_EQ(batcher.pending(), Breaches{aAsk});
}

TEST(NotificationBatcherTests, EmptyOffersNeverStartAWindow) {
    NotificationBatcher batcher;
    for (const double t : {0.0, 5.0, 100.0}) {
        EXPECT_EQ(batcher.offer({}, Date(t)), std::nullopt);
        EXPECT_EQ(batcher.firstSeenAt(), std::nullopt);
    }
}

TEST(NotificationBatcherTests, FlushReleasesWhateverIsHeld) {
    // With a 60 second window nothing would be released by time, so `flush` is the only way out.
    // Flushing an empty batcher returns an empty list.
    NotificationBatcher batcher(60);
    const auto a = breach("A", ActionLevel::notify);
    EXPECT_EQ(batcher.offer({a}, Date(0)), std::nullopt);
    EXPECT_EQ(batcher.flush(), Breaches{a});
    EXPECT_TRUE(batcher.isEmpty());
    EXPECT_EQ(batcher.firstSeenAt(), std::nullopt);
    EXPECT_TRUE(batcher.flush().empty());
}

}  // namespace
}  // namespace tollward

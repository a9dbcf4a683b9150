/*
 * Checks the hidden tap gesture. SecretTapCounter counts taps, reports true on the seventh tap of
 * a quick series and then starts over; SecretTapGesture::advance applies the same rule to a given
 * count and last tap time. A gap of 2.0 seconds or more starts a new series at one, and any
 * shorter gap, including a negative one, continues it.
 */
#include <gtest/gtest.h>

#include "TollwardCore/Diagnostics/SecretTapCounter.hpp"
#include "TollwardCore/Diagnostics/SecretTapGesture.hpp"

namespace tollward {
namespace {

using Outcome = SecretTapGesture::Outcome;

TEST(SecretTapTests, SevenQuickTapsTriggerAndStartOver) {
    SecretTapCounter counter;
    EXPECT_EQ(counter.remaining(), 7);
    Date now(1000.0);
    // Taps 1.9s apart stay within one series, so six taps leave one remaining.
    for (int tap = 1; tap <= 6; ++tap) {
        EXPECT_FALSE(counter.registerTap(now)) << tap;
        now = now.adding(1.9);
    }
    EXPECT_EQ(counter.remaining(), 1);
    EXPECT_TRUE(counter.registerTap(now));
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(counter.lastTapAt(), std::nullopt);
    // The trigger clears both the count and the last tap time, so the next tap opens a new series.
    EXPECT_FALSE(counter.registerTap(now.adding(0.1)));
    EXPECT_EQ(counter.count(), 1);
}

TEST(SecretTapTests, APauseOfTwoSecondsStartsANewSeries) {
    SecretTapCounter counter;
    Date now(0.0);
    for (int tap = 0; tap < 6; ++tap) {
        (void)counter.registerTap(now);
    }
    EXPECT_FALSE(counter.registerTap(now.adding(2.0)));
    EXPECT_EQ(counter.count(), 1);
    // A clock that went back still counts as a quick tap.
    EXPECT_FALSE(counter.registerTap(now.adding(1.0)));
    EXPECT_EQ(counter.count(), 2);
}

TEST(SecretTapTests, AdvanceFollowsTheSameRule) {
    const Date now(100.0);
    const struct {
        int count;
        std::optional<Date> lastTapAt;
        Outcome outcome;
    } cases[] = {
        {6, now.adding(-1.0), Outcome::triggered()}, {3, std::nullopt, Outcome::counting(1)},
        {3, now.adding(-2.0), Outcome::counting(1)}, {3, now.adding(-1.99), Outcome::counting(4)},
        {2, now.adding(5.0), Outcome::counting(3)},  {10, now, Outcome::triggered()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // From a count of 6, a quick tap triggers. A gap of 1.99s moves 3 on to 4, while a gap of
        // 2.0s or no earlier tap restarts at 1. A last tap in the future moves 2 on to 3, and a
        // count already past seven, 10, also triggers.
        EXPECT_EQ(SecretTapGesture::advance(c.count, c.lastTapAt, now), c.outcome);
    }
}

}  // namespace
}  // namespace tollward

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TollwardCore/Storage/BudgetStore.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using ::testing::IsEmpty;
using testing::ScopedTimeZone;

// 2026-03-08 is the day US clocks spring forward.
using testing::GB;
using testing::newYork;

class BudgetCycleTests : public ::testing::Test {
protected:
    Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const {
        return *calendar.date(LocalTime{y, mo, d, h, mi, s, 0});
    }
    std::string key(int y, int mo, int d) const {
        return BudgetStore::dayKey(local(y, mo, d, 12), calendar);
    }

    ScopedTimeZone zone{newYork};
    Calendar calendar;
};

TEST_F(BudgetCycleTests, CyclesRunFromTheCycleDayToTheNextMonthsCycleDay) {
    struct Case {
        std::int64_t cycleDay;
        Date now;
        Date start;
        Date end;
        std::int64_t daysRemaining;
    };
    const Case cases[] = {
        {1, local(2026, 3, 1), local(2026, 3, 1), local(2026, 4, 1), 31},
        {15, local(2026, 3, 10, 12), local(2026, 2, 15), local(2026, 3, 15), 4},
        {15, local(2026, 3, 15, 8), local(2026, 3, 15), local(2026, 4, 15), 30},
        {28, local(2026, 2, 27, 9), local(2026, 1, 28), local(2026, 2, 28), 0},
        {15, local(2026, 1, 10), local(2025, 12, 15), local(2026, 1, 15), 5},
        {1, local(2026, 12, 31, 23, 59, 59), local(2026, 12, 1), local(2027, 1, 1), 0},
        // Cycle days past 28, as copied in from an edited profile, fall on the last day of
        // shorter months, so no month is skipped and cycles join up.
        {31, local(2026, 2, 10), local(2026, 1, 31), local(2026, 2, 28), 18},
        {31, local(2026, 2, 28, 6), local(2026, 2, 28), local(2026, 3, 31), 30},
        {31, local(2026, 4, 30, 6), local(2026, 4, 30), local(2026, 5, 31), 30},
        {30, local(2026, 3, 29), local(2026, 2, 28), local(2026, 3, 30), 1},
        {29, local(2028, 2, 29), local(2028, 2, 29), local(2028, 3, 29), 29},
        {29, local(2026, 2, 28), local(2026, 2, 28), local(2026, 3, 29), 29},
        {29, local(2026, 2, 27), local(2026, 1, 29), local(2026, 2, 28), 1},
        {0, local(2026, 5, 20), local(2026, 5, 1), local(2026, 6, 1), 12},
        // Daylight saving starts inside this cycle: its end is still local midnight.
        {8, local(2026, 3, 8), local(2026, 3, 8), local(2026, 4, 8), 31},
    };
    for (const auto& c : cases) {
        BudgetStore store(30, 1);
        store.billingCycleStartDay = c.cycleDay;
        const auto label = std::to_string(c.cycleDay) + " @ " + calendar.dayKey(c.now);
        EXPECT_EQ(store.cycleStart(c.now, calendar), c.start) << label;
        EXPECT_EQ(store.cycleEnd(c.now, calendar), c.end) << label;
        EXPECT_EQ(store.status(c.now, calendar).daysRemaining, c.daysRemaining) << label;
    }
    EXPECT_EQ(calendar.components(local(2026, 4, 8)).hour, 0);
}

TEST_F(BudgetCycleTests, AShortDayStillCountsAsAWholeDayLeft) {
    // From midnight on the day clocks spring forward to the next midnight is 23 hours.
    BudgetStore store(30, 9);
    const Date now = local(2026, 3, 8);
    EXPECT_DOUBLE_EQ(store.cycleEnd(now, calendar).secondsSince(now), 23 * 3600.0);
    EXPECT_EQ(store.status(now, calendar).daysRemaining, 1);
    EXPECT_EQ(store.dailyStatus(now, calendar).allowanceBytes, 30 * GB / 2);
}

TEST_F(BudgetCycleTests, ACycleStartingAfterAMissingMidnightEndsOneMonthLater) {
    // Clocks jump from 00:00 to 01:00 on the second Sunday of March (8 March 2026), as in Havana.
    const ScopedTimeZone havana("CST5CDT,M3.2.0/0,M11.1.0/1");
    BudgetStore store(30, 8);
    const Date now = local(2026, 3, 20, 12);
    EXPECT_EQ(store.cycleStart(now, calendar), local(2026, 3, 8, 1));
    EXPECT_EQ(store.cycleEnd(now, calendar), local(2026, 4, 8, 1));
    // Half past midnight a day before the end, a whole day is still left.
    const Date lastDay = local(2026, 4, 7, 0, 30);
    EXPECT_EQ(store.status(lastDay, calendar).daysRemaining, 1);
    EXPECT_EQ(store.dailyStatus(lastDay, calendar).allowanceBytes, 30 * GB / 2);
    // A cycle whose end falls on the missing midnight ends at the first hour of that day.
    EXPECT_EQ(store.cycleEnd(local(2026, 2, 20), calendar), local(2026, 3, 8, 1));
}

// Where the clocks go back at midnight on the cycle day, the cycle starts at the first of the
// two midnights. A reading a minute from the evening before, with the status and the daily
// allowance asked after each as the engine does, counts everything but the reading that spans
// the cycle's start.
TEST_F(BudgetCycleTests, ACycleStartingOnAMidnightThatHappensTwiceLosesNoReading) {
    const struct {
        const char* zone;
        std::int64_t cycleDay;
        double evening;   // 23:00 the evening before, Unix time
        double midnight;  // the first midnight
    } cases[] = {
        {"America/Havana", 7, 1825556400, 1825560000},
        {"Atlantic/Azores", 25, 1792882800, 1792886400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone nightZone(c.zone);
        const Date evening = Date::fromUnixTime(c.evening);
        const Date midnight = Date::fromUnixTime(c.midnight);
        // "Until midnight" asked at 23:30, before the readings and after them.
        const Date muteDeadline = calendar.nextMidnight(evening.adding(1800));
        BudgetStore store(30, c.cycleDay);
        std::uint64_t total = 0;
        std::vector<std::string> lost;  // the times of readings counted short
        // Three hours: the evening's last, then both hours after midnight.
        for (int minute = 0; minute <= 180; ++minute) {
            const Date at = evening.adding(60.0 * minute);
            total += testing::MB;
            const std::uint64_t added =
                store.accountFor(InterfaceCounter{total, 0}, "en0", at, calendar);
            // The first reading and the one across the cycle's start count nothing.
            if (minute > 0 && at != midnight && added != testing::MB) {
                lost.push_back(calendar.timeOfDay(at));
            }
            // What the engine asks after every reading, of dates up to the cycle's end.
            static_cast<void>(store.status(at, calendar));
            static_cast<void>(store.dailyStatus(at, calendar));
        }
        EXPECT_THAT(lost, IsEmpty());
        const Date end = evening.adding(3 * 3600.0);
        const BudgetStatus status = store.status(end, calendar);
        EXPECT_EQ(status.cycleStart.secondsSince(midnight), 0.0);
        EXPECT_EQ(status.usedBytes, 120 * testing::MB);
        EXPECT_EQ(store.dailyStatus(end, calendar).usedTodayBytes, 120 * testing::MB);
        EXPECT_EQ(store.unmeasuredGapsInCycle(end, calendar), 1);
        EXPECT_EQ(muteDeadline.secondsSince(midnight), 0.0);
        EXPECT_EQ(calendar.nextMidnight(evening.adding(1800)).secondsSince(midnight), 0.0);
    }
}

TEST_F(BudgetCycleTests, UsedBytesCountTheCycleWithTheCalibration) {
    BudgetStore store(1, 15);
    store.days = {{key(2026, 2, 14), 1000},  // the previous cycle
                  {key(2026, 2, 15), 200},
                  {key(2026, 3, 10), 30},
                  {key(2026, 3, 11), 4}};  // after today: left out
    const Date now = local(2026, 3, 10, 12);
    BudgetStatus status = store.status(now, calendar);
    EXPECT_EQ(status.usedBytes, 230u);
    EXPECT_EQ(status.planBytes, GB);
    EXPECT_EQ(status.remainingBytes(), GB - 230);

    store.calibrationOffsetBytes = 70;
    EXPECT_EQ(store.status(now, calendar).usedBytes, 300u);
    store.calibrationOffsetBytes = -1000;
    status = store.status(now, calendar);
    EXPECT_EQ(status.usedBytes, 0u);
    EXPECT_EQ(status.usedFraction(), 0.0);

    store.calibrationOffsetBytes = static_cast<std::int64_t>(2 * GB);
    status = store.status(now, calendar);
    EXPECT_EQ(status.remainingBytes(), 0u);
    EXPECT_EQ(status.usedFraction(), 1.0);
}

TEST_F(BudgetCycleTests, ProjectionFollowsTheAverageOfTheRecordedDaysOfTheLastWeek) {
    const Date now = local(2026, 6, 20, 12);
    {
        BudgetStore store(1, 1);  // nothing in the last week
        store.days = {{key(2026, 6, 12), 500}};
        const auto status = store.status(now, calendar);
        EXPECT_EQ(status.projectedExhaustion, std::nullopt);
        EXPECT_FALSE(status.willOverrun());
    }
    {
        BudgetStore store(1, 1);  // only today, with 100 days' worth left: after the cycle end
        const std::uint64_t x = GB / 101;
        store.days = {{key(2026, 6, 20), x}};
        const auto status = store.status(now, calendar);
        const double daysLeft = static_cast<double>(GB - x) / static_cast<double>(x);
        EXPECT_EQ(status.projectedExhaustion, now.adding(std::trunc(daysLeft * 86400.0)));
        EXPECT_NEAR(status.projectedExhaustion->secondsSince(now) / 86400.0, 100.0, 0.01);
        EXPECT_FALSE(status.willOverrun());
    }
    {
        // Two recorded days in the week (one a week back, one keyed after today): the average is
        // over those two, not over seven, and the future day counts toward it. The day before
        // the week, in the previous cycle, counts for neither.
        BudgetStore store(1, 13);
        store.days = {
            {key(2026, 6, 12), 999999}, {key(2026, 6, 13), GB / 8}, {key(2026, 6, 22), 0}};
        const auto status = store.status(now, calendar);
        EXPECT_EQ(status.usedBytes, GB / 8);
        ASSERT_TRUE(status.projectedExhaustion);
        EXPECT_DOUBLE_EQ(status.projectedExhaustion->secondsSince(now), 14.0 * 86400.0);
        EXPECT_TRUE(status.willOverrun());
    }
}

TEST_F(BudgetCycleTests, ProjectionHorizonIsOneYear) {
    const Date now = local(2026, 6, 20, 12);
    // 1000 bytes a day; the days left come from the offset bringing the use up to plan - left.
    const auto projectionFor = [&](std::uint64_t left) {
        BudgetStore store(1, 1);
        store.days = {{key(2026, 6, 20), 1000}};
        store.calibrationOffsetBytes = static_cast<std::int64_t>(GB - left) - 1000;
        return store.status(now, calendar).projectedExhaustion;
    };
    ASSERT_TRUE(projectionFor(364900));
    EXPECT_NEAR(projectionFor(364900)->secondsSince(now), 364.9 * 86400.0, 1.0);
    EXPECT_EQ(projectionFor(365000), std::nullopt);
    // A plan already used up runs out now; so does an empty plan.
    EXPECT_EQ(projectionFor(0), now);
    const BudgetStatus empty = BudgetStore(0, 1).status(now, calendar);
    EXPECT_EQ(empty.projectedExhaustion, now);
    EXPECT_TRUE(empty.willOverrun());
    EXPECT_EQ(empty.usedFraction(), 0.0);
    EXPECT_EQ(empty.remainingBytes(), 0u);
}

TEST_F(BudgetCycleTests, DailyAllowanceSpreadsWhatWasLeftAtTheStartOfToday) {
    BudgetStore store(1, 1);
    store.days = {{key(2026, 6, 1), GB / 4}, {key(2026, 6, 20), 5000}};
    const Date now = local(2026, 6, 20, 18);
    // 10 whole days to 1 July 00:00, plus today.
    DailyBudgetStatus today = store.dailyStatus(now, calendar);
    EXPECT_EQ(today, (DailyBudgetStatus{5000, (GB - GB / 4) / 11}));
    EXPECT_EQ(today.remainingTodayBytes(), today.allowanceBytes - 5000);
    EXPECT_FALSE(today.isOverToday());

    // Today's use does not shrink today's allowance.
    store.days.back().bytes = GB;
    today = store.dailyStatus(now, calendar);
    EXPECT_EQ(today.allowanceBytes, (GB - GB / 4) / 11);
    EXPECT_TRUE(today.isOverToday());
    EXPECT_EQ(today.usedFraction(), 1.0);
    EXPECT_EQ(today.remainingTodayBytes(), 0u);

    // On the last day of the cycle the allowance is all that was left.
    store.days = {{key(2026, 6, 1), GB / 4}};
    EXPECT_EQ(store.dailyStatus(local(2026, 6, 30, 1), calendar).allowanceBytes, GB - GB / 4);

    // Nothing left: no allowance, and any use shows as full without being "over".
    store.calibrationOffsetBytes = static_cast<std::int64_t>(GB);
    store.days.push_back({key(2026, 6, 30), 1});
    today = store.dailyStatus(local(2026, 6, 30, 1), calendar);
    EXPECT_EQ(today, (DailyBudgetStatus{1, 0}));
    EXPECT_EQ(today.usedFraction(), 1.0);
    EXPECT_FALSE(today.isOverToday());
    EXPECT_EQ((DailyBudgetStatus{0, 0}.usedFraction()), 0.0);
}

TEST_F(BudgetCycleTests, CalibrationMatchesTheCarrierForTheCycleItWasMadeIn) {
    BudgetStore store(10, 1);
    store.days = {{key(2026, 5, 31), 999}, {key(2026, 6, 3), 4000}, {key(2026, 6, 9), 1000}};
    const Date now = local(2026, 6, 9, 15);
    store.calibrate(7000, now, calendar);
    EXPECT_EQ(store.calibrationOffsetBytes, 2000);
    EXPECT_EQ(store.calibratedAt, now);
    EXPECT_EQ(store.status(now, calendar).usedBytes, 7000u);
    store.calibrate(3000, now, calendar);
    EXPECT_EQ(store.calibrationOffsetBytes, -2000);
    EXPECT_EQ(store.status(now, calendar).usedBytes, 3000u);

    // Up to the last moment of its cycle the calibration holds; from the next cycle's start on
    // it no longer does, whichever way it corrected.
    store.add(500, local(2026, 7, 2), calendar);
    for (const std::uint64_t carrier : {7000u, 3000u}) {
        store.calibrate(carrier, now, calendar);
        EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 6, 30, 23, 59, 59), calendar));
        EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 7, 1), calendar));
    }
    store.clearCalibration();
    EXPECT_EQ(store, BudgetStore(10, 1, store.days));
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 7, 2, 12), calendar));
    EXPECT_EQ(store.status(local(2026, 7, 2, 12), calendar).usedBytes, 500u);
}

TEST_F(BudgetCycleTests, AnUndatedOffsetCountsAsMadeWhenItIsDated) {
    // The form of a file two versions back: an offset and no date.
    BudgetStore store(10, 1, {}, 2000);
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 8, 1), calendar));
    const Date read = local(2026, 6, 9, 15);
    store.dateCalibration(read, calendar);
    EXPECT_EQ(store.calibratedAt, read);
    EXPECT_EQ(store.calibratedDay, "2026-06-09");
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 6, 30, 12), calendar));
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 7, 1, 12), calendar));

    // A dated offset keeps its date and day; no offset needs none.
    store.dateCalibration(local(2026, 7, 1, 12), calendar);
    EXPECT_EQ(store.calibratedAt, read);
    EXPECT_EQ(store.calibratedDay, "2026-06-09");
    BudgetStore uncalibrated(10, 1);
    uncalibrated.dateCalibration(read, calendar);
    EXPECT_EQ(uncalibrated.calibratedAt, std::nullopt);
    EXPECT_EQ(uncalibrated.calibratedDay, std::nullopt);
}

TEST_F(BudgetCycleTests, ACalibrationBelongsToTheCycleOfTheDayTheUserSaw) {
    // 23:30 on 9 June in New York is already 10 June in Kolkata; cycles start on the 10th.
    BudgetStore store(10, 10);
    const Date made = local(2026, 6, 9, 23, 30);
    store.calibrate(2000, made, calendar);
    EXPECT_EQ(store.calibratedDay, "2026-06-09");
    {
        const ScopedTimeZone kolkata("IST-5:30");
        // Its instant lies in Kolkata's cycle of 10 June; the day it was made on does not.
        EXPECT_EQ(calendar.dayKey(made), "2026-06-10");
        EXPECT_TRUE(store.calibrationPrecedesCycle(made.adding(60), calendar));
    }
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 6, 9, 23, 59, 59), calendar));
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 6, 10), calendar));

    // Made on 10 June in Kolkata (still 9 June here): it stays through this zone's 9 July.
    store.calibratedDay = "2026-06-10";
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 6, 9, 23, 45), calendar));
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 7, 9, 23, 59, 59), calendar));
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 7, 10), calendar));

    // Cycle days a month lacks fall on its last day for the calibration's cycle too.
    store.billingCycleStartDay = 31;
    store.calibratedDay = "2026-02-28";
    EXPECT_FALSE(store.calibrationPrecedesCycle(local(2026, 3, 30, 12), calendar));
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 3, 31), calendar));
    store.calibratedDay = "2026-02-27";
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 2, 28), calendar));

    // A file of the previous version has a date and no day: the day is that of the date in the
    // calendar it is first read in, and then stays.
    BudgetStore dated(10, 10, {}, 2000);
    dated.calibratedAt = made;
    EXPECT_FALSE(dated.calibrationPrecedesCycle(local(2026, 6, 9, 23, 45), calendar));
    EXPECT_TRUE(dated.calibrationPrecedesCycle(local(2026, 6, 10), calendar));
    {
        const ScopedTimeZone kolkata("IST-5:30");
        dated.dateCalibration(made.adding(3600), calendar);
    }
    EXPECT_EQ(dated.calibratedAt, made);
    EXPECT_EQ(dated.calibratedDay, "2026-06-10");
    EXPECT_FALSE(dated.calibrationPrecedesCycle(local(2026, 6, 10), calendar));
}

TEST_F(BudgetCycleTests, ACalibrationMovesBackWithTheClock) {
    // Matched at 00:30 on 1 June by a clock an hour fast; put right at 00:40.
    BudgetStore store(10, 1);
    store.calibrate(2000, local(2026, 6, 1, 0, 30), calendar);
    store.moveCalibrationBack(3600, local(2026, 5, 31, 23, 40), calendar);
    EXPECT_EQ(store.calibratedAt, local(2026, 5, 31, 23, 30));
    EXPECT_EQ(store.calibratedDay, "2026-05-31");
    EXPECT_TRUE(store.calibrationPrecedesCycle(local(2026, 6, 1), calendar));

    // Still after the clock's reading once moved: it counts as made then.
    store.calibrate(2000, local(2026, 6, 1, 0, 30), calendar);
    store.moveCalibrationBack(600, local(2026, 5, 31, 23, 50), calendar);
    EXPECT_EQ(store.calibratedAt, local(2026, 5, 31, 23, 50));
    EXPECT_EQ(store.calibratedDay, "2026-05-31");

    // The day moves by the days the date crossed, whatever the zone it was made in.
    store.calibratedAt = local(2026, 6, 1, 0, 30);
    store.calibratedDay = "2026-06-02";
    store.moveCalibrationBack(3 * 86400.0, local(2026, 6, 1), calendar);
    EXPECT_EQ(store.calibratedDay, "2026-05-30");
    store.moveCalibrationBack(1800, local(2026, 6, 1), calendar);
    EXPECT_EQ(store.calibratedAt, local(2026, 5, 29));
    EXPECT_EQ(store.calibratedDay, "2026-05-30");
    store.moveCalibrationBack(1, local(2026, 6, 1), calendar);
    EXPECT_EQ(store.calibratedDay, "2026-05-29");

    // Only a dated calibration moves; a clock put back while the program was not running
    // makes a date after the reading count as made at that reading.
    BudgetStore undated(10, 1, {}, 2000);
    undated.moveCalibrationBack(3600, local(2026, 6, 1), calendar);
    EXPECT_EQ(undated, BudgetStore(10, 1, {}, 2000));
    store.calibrate(2000, local(2026, 6, 1, 0, 30), calendar);
    store.dateCalibration(local(2026, 5, 31, 23, 45), calendar);
    EXPECT_EQ(store.calibratedAt, local(2026, 5, 31, 23, 45));
    EXPECT_EQ(store.calibratedDay, "2026-05-31");
}

}  // namespace
}  // namespace tollward

#include "TollwardCore/Foundation/Calendar.hpp"

#include <gtest/gtest.h>

#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using testing::ScopedTimeZone;

// 2026-03-08 is the day US clocks spring forward; 2026-11-01 the day they fall back.
using testing::newYork;

Date local(const Calendar& calendar, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *calendar.date(LocalTime{y, mo, d, h, mi, s, 0});
}

TEST(CalendarTests, DayKeysAndTimeOfDayFollowTheLocalZone) {
    const ScopedTimeZone zone("UTC0");
    const Calendar calendar;
    const Date date = Date::fromUnixTime(1798761599.0);  // 2026-12-31 23:59:59 UTC
    EXPECT_EQ(calendar.dayKey(date), "2026-12-31");
    EXPECT_EQ(calendar.timeOfDay(date), "23:59");
    {
        const ScopedTimeZone ahead("CET-1");
        EXPECT_EQ(calendar.dayKey(date), "2027-01-01");
        EXPECT_EQ(calendar.timeOfDay(date), "00:59");
    }
}

TEST(CalendarTests, MidnightsAcrossDaylightSavingChanges) {
    const ScopedTimeZone zone(newYork);
    const Calendar calendar;
    struct Case {
        Date at;
        Date expectedStart;
        Date expectedNext;
        double dayLength;
    };
    const Case cases[] = {
        {local(calendar, 2026, 3, 8, 12), local(calendar, 2026, 3, 8), local(calendar, 2026, 3, 9),
         23 * 3600.0},
        {local(calendar, 2026, 11, 1, 12), local(calendar, 2026, 11, 1),
         local(calendar, 2026, 11, 2), 25 * 3600.0},
        {local(calendar, 2026, 12, 31, 23, 59, 59), local(calendar, 2026, 12, 31),
         local(calendar, 2027, 1, 1), 24 * 3600.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar.startOfDay(c.at), c.expectedStart);
        EXPECT_EQ(calendar.nextMidnight(c.at), c.expectedNext);
        EXPECT_DOUBLE_EQ(c.expectedNext.secondsSince(c.expectedStart), c.dayLength);
    }
}

TEST(CalendarTests, FieldsCarryOverAndDaysAddInLocalTime) {
    const ScopedTimeZone zone(newYork);
    const Calendar calendar;
    EXPECT_EQ(local(calendar, 2026, 2, 29), local(calendar, 2026, 3, 1));
    EXPECT_EQ(local(calendar, 2026, 13, 1), local(calendar, 2027, 1, 1));
    const Date beforeChange = local(calendar, 2026, 3, 7, 9, 30);
    EXPECT_EQ(calendar.addingDays(beforeChange, 1), local(calendar, 2026, 3, 8, 9, 30));
    EXPECT_EQ(calendar.addingDays(beforeChange, -7), local(calendar, 2026, 2, 28, 9, 30));
    const LocalTime fields = calendar.components(local(calendar, 2026, 12, 14, 15, 4, 5));
    EXPECT_EQ(fields, (LocalTime{2026, 12, 14, 15, 4, 5, 1}));
}

TEST(CalendarTests, FractionsOfASecondSurviveDayArithmetic) {
    const ScopedTimeZone zone("UTC0");
    const Calendar calendar;
    const Date date(100.25);
    EXPECT_DOUBLE_EQ(calendar.addingDays(date, 1).secondsSince2001(), 86400.0 + 100.25);
    EXPECT_DOUBLE_EQ(calendar.startOfDay(date).secondsSince2001(), 0.0);
}

}  // namespace
}  // namespace tollward

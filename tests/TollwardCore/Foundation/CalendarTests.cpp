#include "TollwardCore/Foundation/Calendar.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using testing::ScopedTimeZone;

// 2026-03-08 is the day US clocks spring forward; 2026-11-01 the day they fall back.
using testing::newYork;

// Whole seconds since 1970, printed in full when a test fails.
std::int64_t unixSeconds(Date date) {
    return static_cast<std::int64_t>(date.unixTime());
}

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

// Where the clocks go back at midnight, the hour after it happens twice; where they go forward
// at midnight, it does not happen. Each time is asked after a time of either offset: the answer
// must not follow the offset asked about last.
TEST(CalendarTests, ARepeatedTimeIsTheFirstAndASkippedOneTheEndOfTheGapWhateverCameBefore) {
    const struct {
        const char* zone;
        LocalTime asked;
        std::int64_t unixTime;  // the answer
        LocalTime earlier;      // a time of the offset before the change
        LocalTime later;        // and one of the offset after it
    } cases[] = {
        {"America/Havana",
         {2027, 11, 7, 0, 0, 0, 0},
         1825560000,
         {2027, 11, 6, 12, 0, 0, 0},
         {2027, 12, 7, 0, 0, 0, 0}},
        {"America/Havana",
         {2027, 11, 7, 0, 59, 59, 0},
         1825563599,
         {2027, 11, 6, 12, 0, 0, 0},
         {2027, 12, 7, 0, 0, 0, 0}},
        {"Atlantic/Azores",
         {2026, 10, 25, 0, 0, 0, 0},
         1792886400,
         {2026, 10, 24, 12, 0, 0, 0},
         {2026, 11, 25, 0, 0, 0, 0}},
        {"Atlantic/Azores",
         {2026, 10, 25, 0, 30, 0, 0},
         1792888200,
         {2026, 10, 24, 12, 0, 0, 0},
         {2026, 11, 25, 0, 0, 0, 0}},
        {newYork,
         {2026, 11, 1, 1, 30, 0, 0},
         1793511000,
         {2026, 10, 31, 12, 0, 0, 0},
         {2026, 12, 1, 0, 0, 0, 0}},
        // Skipped: the first time after the gap, whatever time in the gap was asked.
        {"America/Havana",
         {2027, 3, 14, 0, 0, 0, 0},
         1805000400,
         {2027, 3, 13, 12, 0, 0, 0},
         {2027, 4, 14, 0, 0, 0, 0}},
        {"America/Havana",
         {2027, 3, 14, 0, 30, 0, 0},
         1805000400,
         {2027, 3, 13, 12, 0, 0, 0},
         {2027, 4, 14, 0, 0, 0, 0}},
        {"Atlantic/Azores",
         {2026, 3, 29, 0, 0, 0, 0},
         1774746000,
         {2026, 3, 28, 12, 0, 0, 0},
         {2026, 4, 29, 0, 0, 0, 0}},
        {newYork,
         {2026, 3, 8, 2, 30, 0, 0},
         1772953200,
         {2026, 3, 7, 12, 0, 0, 0},
         {2026, 4, 8, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ScopedTimeZone zone(c.zone);
        const Calendar calendar;
        const auto label = std::string(c.zone) + " " + std::to_string(c.asked.month) + "-" +
                           std::to_string(c.asked.day) + " " + std::to_string(c.asked.hour) + ":" +
                           std::to_string(c.asked.minute);
        for (const LocalTime& before : {c.earlier, c.later, c.earlier}) {
            ASSERT_TRUE(calendar.date(before).has_value());
            EXPECT_EQ(unixSeconds(calendar.date(c.asked).value_or(Date())), c.unixTime) << label;
        }
    }
}

// "Until midnight" from the evening before, and the start of the day from its second 00:30, are
// the first midnight, asked before or after a time of the other offset.
TEST(CalendarTests, AMidnightThatHappensTwiceIsTheFirstForEveryQuestion) {
    const struct {
        const char* zone;
        std::int64_t evening;         // 23:30 the evening before
        std::int64_t secondHalfPast;  // the second 00:30
        std::int64_t midnight;        // the first midnight
    } cases[] = {
        {"America/Havana", 1825558200, 1825565400, 1825560000},
        {"Atlantic/Azores", 1792884600, 1792891800, 1792886400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        const Calendar calendar;
        const Date evening = Date::fromUnixTime(static_cast<double>(c.evening));
        const Date secondHalfPast = Date::fromUnixTime(static_cast<double>(c.secondHalfPast));
        EXPECT_EQ(unixSeconds(calendar.nextMidnight(evening)), c.midnight);
        EXPECT_EQ(unixSeconds(calendar.startOfDay(secondHalfPast)), c.midnight);
        // A day later is in the other offset.
        EXPECT_EQ(unixSeconds(calendar.addingDays(secondHalfPast, 1)), c.secondHalfPast + 86400);
        EXPECT_EQ(unixSeconds(calendar.nextMidnight(evening)), c.midnight);
        EXPECT_EQ(unixSeconds(calendar.startOfDay(secondHalfPast)), c.midnight);
        EXPECT_EQ(calendar.timeOfDay(secondHalfPast.adding(-1800)), "00:00");
    }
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

/*
 * Tests the size floor at which BlockedAppTrigger fires, the deadline at which a mute ends, and
 * UserHold::isHeld. The mute tests pin the process time zone with ScopedTimeZone so the calendar's
 * local midnight is fixed, including on days whose clocks move forward or back.
 */
#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Enforcement/UserHold.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

TEST(BlockedAppTriggerTests, FloorIsInclusive) {
    EXPECT_FALSE(BlockedAppTrigger::isTriggered(0));
    EXPECT_FALSE(BlockedAppTrigger::isTriggered(262143));
    // 262144 is 256 × 1024, so the trigger fires at exactly 256 KB and not one byte below.
    EXPECT_TRUE(BlockedAppTrigger::isTriggered(262144));
    EXPECT_EQ(BlockedAppTrigger::floorDescription, "256 KB");
}

TEST(BlockedAppTriggerTests, MuteEndsAtTheNextLocalMidnight) {
    // A POSIX TZ rule string carries its own daylight-saving switch dates, so no zone database is
    // needed for this case.
    const testing::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const Calendar calendar;
    struct Case {
        double after;     // Unix time
        double deadline;  // Unix time
    };
    const Case cases[] = {
        {1710046799, 1710046800},  // 2024-03-09 23:59:59 EST -> 03-10 00:00 EST
        {1710046800, 1710129600},  // 03-10 00:00:00 exactly -> 03-11 00:00 EDT (a 23-hour day)
        {1710086400, 1710129600},  // 03-10 12:00 EDT, after the clocks went forward
        {1730606400, 1730696400},  // 2024-11-03 00:00 EDT -> 11-04 00:00 EST (a 25-hour day)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockedAppTrigger::muteDeadline(Date::fromUnixTime(c.after), calendar),
                  Date::fromUnixTime(c.deadline))
            << c.after;
    }
}

TEST(BlockedAppTriggerTests, MuteEndsAtTheNextMidnightAlsoOnADayThatBeganAtOne) {
    const Calendar calendar;
    // Noon on a day whose clocks jumped from 00:00 to 01:00, and the next day's 00:00.
    const struct {
        const char* zone;
        double noon;      // Unix time
        double midnight;  // Unix time
    } cases[] = {
        {"America/Sao_Paulo", 1541340000, 1541383200},  // 2018-11-04
        {"America/Santiago", 1693753200, 1693796400},   // 2023-09-03
        {"America/Havana", 1678636800, 1678680000},     // 2023-03-12
        {"America/Asuncion", 1696172400, 1696215600},   // 2023-10-01
        {"Asia/Beirut", 1679821200, 1679864400},        // 2023-03-26
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case runs under its own zone for that iteration only.
        const testing::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(BlockedAppTrigger::muteDeadline(Date::fromUnixTime(c.noon), calendar),
                  Date::fromUnixTime(c.midnight))
            << c.zone;
        // Checks that the expected instant really reads 00:00 in that zone, so each case tests a
        // real local midnight.
        EXPECT_EQ(calendar.timeOfDay(Date::fromUnixTime(c.midnight)), "00:00") << c.zone;
    }
}

// As the cases show, the flag alone holds; either optional instant holds only while strictly later
// than now, so one equal to now or one second earlier does not.
TEST(BlockedAppTriggerTests, UserHold) {
    const Date now(1000);
    EXPECT_FALSE(UserHold::isHeld(std::nullopt, std::nullopt, false, now));
    EXPECT_TRUE(UserHold::isHeld(std::nullopt, std::nullopt, true, now));
    EXPECT_FALSE(UserHold::isHeld(now, std::nullopt, false, now));
    EXPECT_TRUE(UserHold::isHeld(now.adding(0.5), std::nullopt, false, now));
    EXPECT_FALSE(UserHold::isHeld(std::nullopt, now, false, now));
    EXPECT_TRUE(UserHold::isHeld(std::nullopt, now.adding(1), false, now));
    EXPECT_FALSE(UserHold::isHeld(now.adding(-1), now.adding(-1), false, now));
}

}  // namespace
}  // namespace tollward

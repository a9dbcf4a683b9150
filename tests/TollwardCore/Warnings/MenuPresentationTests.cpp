/*
 * Pins down the text, tone and numbers that the menu bar and its menu show, each through a pure
 * function that takes plain state. The formatting and state rules here feed `menuBar`, which picks
 * one title and symbol by checking the states in a fixed order. Byte text switches from megabytes
 * to gigabytes at 2^30 bytes. Budget fractions are clamped to 0 through 1 before they are graded
 * or shown as a percentage.
 */
#include "TollwardCore/Warnings/MenuPresentation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tollward {
namespace {

using MenuPresentation::AlertBadge;
using MenuPresentation::Level;
using MenuPresentation::MenuBar;
using MenuPresentation::Tone;

TEST(MenuPresentationTests, FormatsBytesAsMegabytesThenGigabytes) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } table[] = {
        {0, "0.0 MB"},
        {52'428, "0.0 MB"},
        {52'429, "0.1 MB"},
        {1'048'576, "1.0 MB"},
        {314'572'800, "300.0 MB"},
        {1'073'741'823, "1024.0 MB"},  // just under 1 GB, carried up by the rounding
        {1'073'741'824, "1.00 GB"},
        {1'610'612'736, "1.50 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.00 GB"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(MenuPresentation::format(row.bytes), row.text) << row.bytes;
    }
}

// Running is true and metered is false with meteredOnly true is the only row where the app runs
// but does nothing, which gives standby and the idle wording. Not running always gives off.
TEST(MenuPresentationTests, StateWordsFollowRunningMeteredAndMeteredOnly) {
    const std::string idle = "Idle \u00B7 not a metered network";
    const struct {
        bool running, metered, meteredOnly;
        bool tollwarding;
        Tone tone;
        std::string title;
    } table[] = {
        {false, true, false, false, Tone::off, "Off"},
        {false, false, true, false, Tone::off, "Off"},
        {true, true, true, true, Tone::active, "Tollwarding"},
        {true, false, false, true, Tone::active, "Tollwarding"},
        {true, true, false, true, Tone::active, "Tollwarding"},
        {true, false, true, false, Tone::standby, idle},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(::testing::Message() << row.running << row.metered << row.meteredOnly);
        EXPECT_EQ(MenuPresentation::isTollwarding(row.running, row.metered, row.meteredOnly),
                  row.tollwarding);
        EXPECT_EQ(MenuPresentation::tone(row.running, row.metered, row.meteredOnly), row.tone);
        EXPECT_EQ(MenuPresentation::statusTitle(row.running, row.metered, row.meteredOnly),
                  row.title);
    }
    // The raw strings are the enum case names as written.
    EXPECT_EQ(MenuPresentation::rawValue(Tone::standby), "standby");
    EXPECT_EQ(MenuPresentation::rawValue(Level::caution), "caution");
}

// Rows run in order of precedence. Off comes first, then a nonzero paused count, then idle, then
// an active alert, then the budget percentage. Every row has a lower state set that it must hide.
TEST(MenuPresentationTests, MenuBarShowsTheFirstMatchingState) {
    const Date now(1'000'000);
    // An alert stays active until 30 seconds after its date, so 29 seconds ago is still active and
    // 30 seconds ago has just expired. The fourth field is what adds the checkmark badge once the
    // alert has expired.
    const AlertBadge fresh{"Photos", 314'572'800, now.adding(-29), true};
    const AlertBadge expiredUnread{"Photos", 314'572'800, now.adding(-30), true};
    const AlertBadge expiredRead{"Photos", 314'572'800, now.adding(-30), false};
    const AlertBadge future{"Photos", 314'572'800, now.adding(60), false};
    const struct {
        const char* name;
        bool running, metered, meteredOnly;
        int suspended;
        std::optional<AlertBadge> alert;
        std::optional<double> fraction;
        bool idleTether;
        // Idle clears the title and shows the cable symbol only when idleTether is set. A missing
        // fraction shows an em dash. 0.994 rounds to 99% and 0.995 to 100%.
        MenuBar expected;
    } table[] = {
        {"off outranks paused apps",
         false,
         true,
         false,
         3,
         fresh,
         0.5,
         false,
         {"off", "shield.slash"}},
        {"paused apps outrank idle",
         true,
         false,
         true,
         2,
         fresh,
         0.5,
         true,
         {"2", "pause.circle.fill"}},
        {"idle hides the alert", true, false, true, 0, fresh, 0.5, false, {"", "shield"}},
        {"idle tether", true, false, true, 0, fresh, 0.5, true, {"", "cable.connector"}},
        {"fresh alert",
         true,
         true,
         true,
         0,
         fresh,
         0.5,
         false,
         {"Photos 300.0 MB", "exclamationmark.shield.fill"}},
        {"alert in the future",
         true,
         true,
         true,
         0,
         future,
         0.5,
         false,
         {"Photos 300.0 MB", "exclamationmark.shield.fill"}},
        {"expired unread alert",
         true,
         true,
         true,
         0,
         expiredUnread,
         0.5,
         false,
         {"50%", "shield.lefthalf.filled.badge.checkmark"}},
        {"expired read alert",
         true,
         true,
         true,
         0,
         expiredRead,
         0.5,
         false,
         {"50%", "shield.lefthalf.filled"}},
        {"no budget",
         true,
         false,
         false,
         0,
         std::nullopt,
         std::nullopt,
         false,
         {"\u2014", "shield.lefthalf.filled"}},
        {"rounds down",
         true,
         true,
         false,
         0,
         std::nullopt,
         0.994,
         false,
         {"99%", "shield.lefthalf.filled"}},
        {"rounds half up",
         true,
         true,
         false,
         0,
         std::nullopt,
         0.995,
         false,
         {"100%", "shield.lefthalf.filled"}},
        {"empty budget",
         true,
         true,
         false,
         0,
         std::nullopt,
         0.0,
         false,
         {"0%", "shield.lefthalf.filled"}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            MenuPresentation::menuBar(row.running, row.metered, row.meteredOnly, row.suspended,
                                      row.alert, row.fraction, row.idleTether, now),
            row.expected);
    }
}

// `ratio` returns 0 for a zero plan instead of dividing by it, and caps overuse at 1.0. The
// `nextafter` checks place the level cut-offs exactly: below 0.5 is safe, from 0.5 up to just
// below 0.85 is caution, and from 0.85 up is danger.
TEST(MenuPresentationTests, RatioAndLevelCutOffs) {
    EXPECT_EQ(MenuPresentation::ratio(500, 0), 0.0);
    EXPECT_EQ(MenuPresentation::ratio(50, 100), 0.5);
    EXPECT_EQ(MenuPresentation::ratio(300, 100), 1.0);
    EXPECT_EQ(MenuPresentation::level(0.0), Level::safe);
    EXPECT_EQ(MenuPresentation::level(std::nextafter(0.5, 0.0)), Level::safe);
    EXPECT_EQ(MenuPresentation::level(0.5), Level::caution);
    EXPECT_EQ(MenuPresentation::level(std::nextafter(0.85, 0.0)), Level::caution);
    EXPECT_EQ(MenuPresentation::level(0.85), Level::danger);
    EXPECT_EQ(MenuPresentation::level(1.0), Level::danger);
}

TEST(MenuPresentationTests, NameListIsSplitAtCommasAndTrimmed) {
    using ::testing::ElementsAre;
    // Only spaces and tabs are trimmed, and empty pieces between commas are dropped.
    EXPECT_THAT(MenuPresentation::parseNameList(" alpha ,\t, ,beta,,\tgamma\t,"),
                ElementsAre("alpha", "beta", "gamma"));
    // Duplicates and inner spaces are kept, and newlines are not trimmed.
    EXPECT_THAT(MenuPresentation::parseNameList("a b, a b,\nc\n"),
                ElementsAre("a b", "a b", "\nc\n"));
    EXPECT_THAT(MenuPresentation::parseNameList(""), ::testing::IsEmpty());
}

// The alert counts as active for any time before its date plus 30 seconds, including times earlier
// than its own date.
TEST(MenuPresentationTests, AlertTakesOverForThirtySeconds) {
    const AlertBadge alert{"A", 1, Date(100), true};
    EXPECT_TRUE(alert.isActive(Date(129.9)));
    EXPECT_FALSE(alert.isActive(Date(130)));
    EXPECT_TRUE(alert.isActive(Date(50)));
}

}  // namespace
}  // namespace tollward

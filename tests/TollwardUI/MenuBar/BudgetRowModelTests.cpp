/*
 * Checks the model that turns a plan's budget status and today's allowance into the texts and
 * tints of a menu bar row. The status helper builds a cycle of 30 days from time 0 with 12 days
 * left, which can run out a given time before the cycle ends. Tables cover the tint thresholds and
 * the plan of 0. The last test checks full texts, byte units and dates in a fixed time zone and
 * locale.
 */
#include "TollwardUI/MenuBar/BudgetRowModel.hpp"

#include <gtest/gtest.h>

#include "tests/support/ByteUnits.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using Style::Colour;

using testing::MB;

BudgetStatus status(std::uint64_t used, std::uint64_t plan,
                    std::optional<double> exhaustionBeforeEnd = std::nullopt) {
    BudgetStatus result;
    result.usedBytes = used;
    result.planBytes = plan;
    result.cycleStart = Date(0);
    result.cycleEnd = Date(30 * 86400.0);
    result.daysRemaining = 12;
    if (exhaustionBeforeEnd) {
        // A negative offset puts the projected run-out that long before the cycle's end.
        result.projectedExhaustion = result.cycleEnd.adding(-*exhaustionBeforeEnd);
    }
    return result;
}

TEST(BudgetRowModelTests, TheCycleTintFollowsTheUsedShareUnlessThePlanRunsOutEarly) {
    const struct {
        const char* name;
        BudgetStatus status;
        Colour tint;
    } table[] = {
        {"just under 0.7", status(699, 1000), Colour::green},
        {"0.7", status(700, 1000), Colour::yellow},
        {"just under 0.9", status(899, 1000), Colour::yellow},
        {"0.9", status(900, 1000), Colour::red},
        {"all of it", status(1000, 1000), Colour::red},
        {"over the plan", status(1500, 1000), Colour::red},
        {"a plan of 0", status(0, 0), Colour::green},
        {"use on a plan of 0", status(5, 0), Colour::green},
        {"runs out before the cycle ends", status(100, 1000, 1.0), Colour::red},
        {"runs out when the cycle ends", status(100, 1000, 0.0), Colour::green},
        {"runs out early on a plan of 0", status(0, 0, 86400.0), Colour::red},
    };
    // The share thresholds sit at 0.7 and 0.9, each including its lower bound. A plan of 0 stays
    // green whatever is used, but a run-out projected before the cycle's end turns red, even on a
    // plan of 0. Running out exactly at the end does not count.
    for (const auto& row : table) {
        EXPECT_EQ(BudgetRowModel::tint(row.status), row.tint) << row.name;
    }
}

TEST(BudgetRowModelTests, TodaysTintAndPaceAgainstTheAllowance) {
    const struct {
        const char* name;
        std::optional<DailyBudgetStatus> daily;
        Style::Tint tint;
        std::optional<std::string> pace;
    } table[] = {
        {"half of it", DailyBudgetStatus{500 * MB, 1000 * MB}, std::nullopt,
         "\u00B7 500.0 MB left today"},
        {"just under 0.85", DailyBudgetStatus{849, 1000}, std::nullopt, "\u00B7 0.0 MB left today"},
        {"0.85", DailyBudgetStatus{850, 1000}, Colour::yellow, "\u00B7 0.0 MB left today"},
        {"equal to the allowance", DailyBudgetStatus{1000 * MB, 1000 * MB}, Colour::yellow,
         "\u00B7 0.0 MB left today"},
        {"one byte over", DailyBudgetStatus{1000 * MB + 1, 1000 * MB}, Colour::orange,
         "\u00B7 over today's pace"},
        {"no allowance, some use", DailyBudgetStatus{1, 0}, Colour::yellow, std::nullopt},
        {"no allowance, no use", DailyBudgetStatus{0, 0}, std::nullopt, std::nullopt},
    };
    // Today has no tint below 0.85 of the allowance, yellow from 0.85 up to the allowance itself,
    // and orange a byte over it. With no allowance, any use is yellow. 849 of 1000 bytes leaves
    // 151 bytes, which rounds to 0.0 MB.
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BudgetRowModel::dailyTint(row.daily), row.tint);
        // Any status will do here. The today line comes from the daily figures and is absent
        // without them, as checked below.
        const auto today = BudgetRowModel::lines(status(1, 2), row.daily, QLocale::c()).today;
        ASSERT_TRUE(today.has_value());
        EXPECT_EQ(today->tint, row.tint);
        EXPECT_EQ(today->pace, row.pace);
    }
    EXPECT_EQ(BudgetRowModel::dailyTint(std::nullopt), std::nullopt);
    EXPECT_FALSE(BudgetRowModel::lines(status(1, 2), std::nullopt, QLocale::c()).today);
}

TEST(BudgetRowModelTests, LinesOfATypicalAnEmptyAndAnOverrunPlan) {
    // UTC keeps the run-out date from shifting with the machine's time zone.
    const testing::ScopedTimeZone zone("UTC0");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    BudgetStatus overrun = status(31 * 1024 * MB, 30 * 1024 * MB);
    // 2024-03-05 12:00 UTC, before the cycle's end.
    overrun.projectedExhaustion = Date::fromUnixTime(1709640000.0);
    overrun.cycleEnd = overrun.projectedExhaustion->adding(86400.0);
    overrun.unmeasuredGaps = 1;

    const auto typical = BudgetRowModel::lines(status(750 * MB, 1000 * MB),
                                               DailyBudgetStatus{20 * MB, 40 * MB}, english);
    EXPECT_EQ(typical.usedOfPlan, "750.0 MB / 1000.0 MB");
    // 750 of 1000 MB gives a fraction of 0.75.
    EXPECT_DOUBLE_EQ(typical.fraction, 0.75);
    EXPECT_EQ(typical.remaining, "250.0 MB left");
    EXPECT_EQ(typical.reset, "12d to reset");
    EXPECT_EQ(typical.runsOut, std::nullopt);
    EXPECT_EQ(typical.today->figures, "20.0 MB / 40.0 MB");
    EXPECT_EQ(typical.gapNote, std::nullopt);

    const auto empty = BudgetRowModel::lines(status(0, 0), std::nullopt, english);
    // A plan of 0 gives a fraction of 0.
    EXPECT_EQ(empty.fraction, 0.0);
    EXPECT_EQ(empty.remaining, "0.0 MB left");

    const auto over = BudgetRowModel::lines(overrun, std::nullopt, english);
    // 31 × 1024 MB shows as 31.00 GB, so 1024 MB count as one GB and GB figures take two decimals.
    EXPECT_EQ(over.usedOfPlan, "31.00 GB / 30.00 GB");
    // The fraction stops at 1, although 31 / 30 is more.
    EXPECT_EQ(over.fraction, 1.0);
    EXPECT_EQ(over.tint, Colour::red);
    EXPECT_EQ(over.remaining, "0.0 MB left");
    EXPECT_EQ(over.runsOut, "runs out Mar 5");
    EXPECT_EQ(over.gapNote, "at least \u2014 1 gap(s) couldn't be measured");

    // Local time decides the day; the locale decides the order and the month's name.
    const testing::ScopedTimeZone tokyo("JST-9");
    // 1709661600 is 18:00 UTC on March 5, which is already 03:00 on March 6 in Tokyo at UTC+9.
    const Date eveningInUtc = Date::fromUnixTime(1709661600.0);
    EXPECT_EQ(BudgetRowModel::shortDate(eveningInUtc, english), "Mar 6");
    EXPECT_EQ(
        BudgetRowModel::shortDate(eveningInUtc, QLocale(QLocale::English, QLocale::UnitedKingdom)),
        "6 Mar");
}

}  // namespace
}  // namespace tollward

/*
 * Checks how rules are derived from a plan size and usage profile, and how a current rule set is
 * compared with a derived one. dailyBudgetBytes spreads the plan over a daily byte budget.
 * defaultRules turns that budget into a one-minute notify rule and a one-hour ask rule at shares
 * set by the usage profile, and shareOfDailyBudget maps bytes back to a fraction of it.
 * pendingChanges lists what would change in moving to derived rules, and summary renders each
 * change as one line.
 */
#include "TollwardCore/Storage/RuleDerivation.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "tests/support/ByteUnits.hpp"

namespace tollward {
namespace {

using RuleDerivation::PendingRuleChange;

using testing::MB;

// Builds an enabled rule with a fresh id, so tests compare only window, threshold and level.
TollwardRule rule(double window, std::uint64_t threshold, ActionLevel level = ActionLevel::notify) {
    return TollwardRule{Uuid::generate(), window, threshold, level, true};
}

TEST(RuleDerivationTests, DefaultRulesFollowThePlanAndTheUsageProfile) {
    struct Case {
        double planGB;
        UsageProfile profile;
        std::uint64_t daily;
        std::uint64_t shortThreshold;
        std::uint64_t longThreshold;
    };
    // With 30 GB giving 2^30 bytes a day, the minute shares are 3, 4.5 and 8 percent and the hour
    // shares 25, 35 and 50 percent for light, developer and heavy; 10 GB gives a third as much,
    // rounded down, and 2e-8 GB comes to under one byte and rounds to zero.
    const Case cases[] = {
        {30, UsageProfile::light, 1073741824, 32212254, 268435456},
        {30, UsageProfile::developer, 1073741824, 48318382, 375809638},
        {30, UsageProfile::heavy, 1073741824, 85899345, 536870912},
        {10, UsageProfile::developer, 357913941, 16106127, 125269879},
        {0, UsageProfile::heavy, 0, 0, 0},
        {0.00000002, UsageProfile::light, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto label = std::to_string(c.planGB) + " " + std::string(rawValue(c.profile));
        EXPECT_EQ(RuleDerivation::dailyBudgetBytes(c.planGB), c.daily) << label;
        const auto rules = RuleDerivation::defaultRules(c.planGB, c.profile);
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_EQ(rules[0].windowSeconds, 60);
        EXPECT_EQ(rules[0].thresholdBytes, c.shortThreshold) << label;
        EXPECT_EQ(rules[0].level, ActionLevel::notify);
        EXPECT_EQ(rules[1].windowSeconds, 3600);
        EXPECT_EQ(rules[1].thresholdBytes, c.longThreshold) << label;
        EXPECT_EQ(rules[1].level, ActionLevel::ask);
        EXPECT_TRUE(rules[0].enabled && rules[1].enabled);
        EXPECT_TRUE(Uuid::isValid(rules[0].id));
        EXPECT_NE(rules[0].id, rules[1].id);
    }
    // Fresh ids on every call; everything else equal.
    auto again = RuleDerivation::defaultRules(30, UsageProfile::developer);
    const auto first = RuleDerivation::defaultRules(30, UsageProfile::developer);
    // Only the ids differ, so equality fails until they are copied over.
    EXPECT_NE(again, first);
    again[0].id = first[0].id;
    again[1].id = first[1].id;
    EXPECT_EQ(again, first);
}

TEST(RuleDerivationTests, PlanSizesOutsideTheRangeDoNotStopTheProgram) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RuleDerivation::dailyBudgetBytes(nan), 0u);
    EXPECT_EQ(RuleDerivation::dailyBudgetBytes(-5), 0u);
    EXPECT_EQ(RuleDerivation::dailyBudgetBytes(infinity), UINT64_MAX);
    // 515396075520 is 30 × 2^34, so at 2^30 bytes a day per 30 GB the daily budget would be 2^64,
    // one past the largest uint64; the test expects it held at UINT64_MAX.
    EXPECT_EQ(RuleDerivation::dailyBudgetBytes(515396075520.0), UINT64_MAX);
    // The hour share of a huge plan is taken of the capped daily budget, so the heavy hour
    // threshold is half of UINT64_MAX rather than an overflowed product.
    EXPECT_EQ(RuleDerivation::defaultRules(1e300, UsageProfile::heavy)[1].thresholdBytes,
              static_cast<std::uint64_t>(0.5 * 18446744073709551615.0));
    EXPECT_EQ(RuleDerivation::shareOfDailyBudget(5, nan), 0.0);
}

TEST(RuleDerivationTests, ShareOfTheDailyBudget) {
    // 536870912 is half of the 2^30-byte daily budget of a 30 GB plan.
    EXPECT_EQ(RuleDerivation::shareOfDailyBudget(536870912, 30), 0.5);
    // A zero plan has no daily budget, and the share comes out as zero rather than a division by
    // zero.
    EXPECT_EQ(RuleDerivation::shareOfDailyBudget(536870912, 0), 0.0);
    EXPECT_EQ(RuleDerivation::shareOfDailyBudget(0, 30), 0.0);
}

TEST(RuleDerivationTests, PendingChangesMatchRulesByWindowInTheCurrentOrder) {
    const auto derived = RuleDerivation::defaultRules(30, UsageProfile::developer);
    // Same windows and thresholds, other ids and levels: nothing to confirm.
    EXPECT_TRUE(RuleDerivation::pendingChanges({rule(3600, 375809638, ActionLevel::enforce),
                                                rule(60, 48318382, ActionLevel::highlight)},
                                               derived)
                    .empty());
    // A derived window that the current rules lack is not reported.
    EXPECT_TRUE(RuleDerivation::pendingChanges({rule(3600, 375809638)}, derived).empty());

    // Current rules are walked in their own order: the 60-second rule differs from its derived
    // threshold, both 300-second rules have no derived window and become removals, and the
    // 3600-second rule matches and is left out.
    const auto changes = RuleDerivation::pendingChanges(
        {rule(60, 40 * MB), rule(300, 80 * MB), rule(3600, 375809638), rule(300, 1)}, derived);
    // Each change holds the window label, the current threshold and the derived one, or nullopt
    // for a removal.
    EXPECT_EQ(changes, (std::vector<PendingRuleChange>{{"1min", 40 * MB, 48318382},
                                                       {"5min", 80 * MB, std::nullopt},
                                                       {"5min", 1, std::nullopt}}));
    EXPECT_FALSE(changes[0].isRemoval());
    EXPECT_TRUE(changes[1].isRemoval());

    // When two derived rules share a window, the first one counts.
    EXPECT_EQ(RuleDerivation::pendingChanges({rule(60, 7)}, {rule(60, 9), rule(60, 7)}),
              (std::vector<PendingRuleChange>{{"1min", 7, 9}}));
}

TEST(RuleDerivationTests, SummaryLines) {
    const auto changes =
        RuleDerivation::pendingChanges({rule(60, 40 * MB), rule(900, 100 * MB)},
                                       RuleDerivation::defaultRules(30, UsageProfile::developer));
    ASSERT_EQ(changes.size(), 2u);
    // Thresholds are shown in units of 2^20 bytes with one decimal: 48318382 / 1048576 is about
    // 46.08, shown as 46.1.
    EXPECT_EQ(changes[0].summary(), "1min 40.0 MB → 46.1 MB");
    // 900 seconds is labeled 15min, and a removal shows removed in place of a new threshold.
    EXPECT_EQ(changes[1].summary(), "15min 100.0 MB → removed");
}

}  // namespace
}  // namespace tollward

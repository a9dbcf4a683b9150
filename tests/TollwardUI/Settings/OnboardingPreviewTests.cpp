/*
 * Checks, for four plan and profile pairs, the daily budget line and the two rule lines that the
 * onboarding preview shows for the rules RuleDerivation derives. Each row passes the plan through
 * dailyBudgetBytes and defaultRules and compares the formatted text with what the row expects.
 */
#include "TollwardUI/Settings/OnboardingPreview.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward {
namespace {

using Line = OnboardingPreview::RuleLine;

TEST(OnboardingPreviewTests, DerivedRulesForEachUsageProfile) {
    // In these rows the thresholds scale with the 1.00 GB daily budget: developer's 358.4 MB is
    // 35% of 1024 MB, and a 0 GB plan brings every figure to 0.0 MB.
    const struct {
        double planGB;
        UsageProfile profile;
        const char* daily;
        Line shortRule;
        Line longRule;
    } table[] = {
        {30,
         UsageProfile::developer,
         "Daily budget 1.00 GB",
         {"Over 46.1 MB", "in 1min", "Notify me"},
         {"Over 358.4 MB", "in 1h", "Ask me"}},
        {30,
         UsageProfile::light,
         "Daily budget 1.00 GB",
         {"Over 30.7 MB", "in 1min", "Notify me"},
         {"Over 256.0 MB", "in 1h", "Ask me"}},
        {30,
         UsageProfile::heavy,
         "Daily budget 1.00 GB",
         {"Over 81.9 MB", "in 1min", "Notify me"},
         {"Over 512.0 MB", "in 1h", "Ask me"}},
        {0,
         UsageProfile::developer,
         "Daily budget 0.0 MB",
         {"Over 0.0 MB", "in 1min", "Notify me"},
         {"Over 0.0 MB", "in 1h", "Ask me"}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(OnboardingPreview::dailyBudgetLine(RuleDerivation::dailyBudgetBytes(row.planGB)),
                  row.daily);
        const auto lines =
            OnboardingPreview::ruleLines(RuleDerivation::defaultRules(row.planGB, row.profile));
        ASSERT_EQ(lines.size(), 2U);
        EXPECT_EQ(lines[0], row.shortRule);
        EXPECT_EQ(lines[1], row.longRule);
    }
}

}  // namespace
}  // namespace tollward

/*
 * Checks the pure conversions behind the rules tab: window names for the add menu, the share of
 * the daily budget given to an added rule and its caption, and typed megabytes turned into a byte
 * limit and back. Edge inputs must clamp or be refused.
 */
#include "TollwardUI/Settings/RulePresentation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward {
namespace {

// The value dailyBudgetBytes(30) returns. It is asserted first so the later values rest on it.
constexpr std::uint64_t thirtyGBDaily = 1'073'741'824;

TEST(RulePresentationTests, MenuTextsOfTheWindows) {
    const struct {
        double seconds;
        const char* name;
    } table[] = {{60, "1min"}, {300, "5min"}, {900, "15min"}, {3600, "1h"},
                 {90, "1min"}, {7200, "2h"},  {5400, "1h"},   {59, "0min"}};
    for (const auto& row : table) {
        EXPECT_EQ(RulePresentation::windowName(row.seconds), row.name) << row.seconds;
    }
}

TEST(RulePresentationTests, AddedRulesGetAShareOfTheDailyBudget) {
    ASSERT_EQ(RuleDerivation::dailyBudgetBytes(30), thirtyGBDaily);
    // An hour gets 35% and 5 or 15 minutes get 4.5%, truncated: 0.35 × 1,073,741,824 is
    // 375,809,638.4, stored as 375,809,638.
    EXPECT_EQ(RulePresentation::addedRuleThreshold(3600, thirtyGBDaily), 375'809'638U);
    EXPECT_EQ(RulePresentation::addedRuleThreshold(300, thirtyGBDaily), 48'318'382U);
    EXPECT_EQ(RulePresentation::addedRuleThreshold(900, thirtyGBDaily), 48'318'382U);
    EXPECT_EQ(RulePresentation::addedRuleThreshold(60, 0), 0U);
    // The largest budget a settings file can lead to still gives a limit in range.
    EXPECT_EQ(RulePresentation::addedRuleThreshold(3600, UINT64_MAX),
              static_cast<std::uint64_t>(0.35 * 18446744073709551616.0));
}

TEST(RulePresentationTests, ShareCaptionHasOneDecimalAndAPoint) {
    EXPECT_EQ(RulePresentation::shareCaption(375'809'638, 30), "≈ 35.0% of daily budget");
    EXPECT_EQ(RulePresentation::shareCaption(48'318'382, 30), "≈ 4.5% of daily budget");
    // A zero second argument still gives a caption, at 0.0%.
    EXPECT_EQ(RulePresentation::shareCaption(48'318'382, 0), "≈ 0.0% of daily budget");
}

TEST(RulePresentationTests, TypedMegabytesAsALimit) {
    const struct {
        double megabytes;
        std::optional<std::uint64_t> bytes;
    } table[] = {
        {46, 48'234'496},
        {0.5, 524'288},
        {-5, 0},
        // 2^44 MB are 2^64 bytes, which no limit can hold.
        {17'592'186'044'415.0, 18'446'744'073'708'503'040ULL},
        {17'592'186'044'416.0, std::nullopt},
        {1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(RulePresentation::thresholdBytes(row.megabytes), row.bytes) << row.megabytes;
    }
    // 375,809,638 bytes divided by 1,048,576 is about 358.4.
    EXPECT_NEAR(RulePresentation::megabytes(375'809'638), 358.4, 0.01);
}

}  // namespace
}  // namespace tollward

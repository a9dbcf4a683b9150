/*
 * Checks three behaviours of `TollwardRule`: how a window length becomes a short label, that
 * equality includes the id, and how a rule is written to JSON and read back. `fromJson` must
 * reject a rule that is missing a key or has a key of the wrong kind. It accepts ids in either
 * case, negative windows and extra keys.
 */
#include "TollwardCore/Storage/TollwardRule.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

// Reused as the id in several tests that follow.
constexpr const char* ruleId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

TEST(TollwardRuleTests, WindowLabels) {
    struct Case {
        double seconds;
        const char* label;
    };
    // Whole hours print as "h", whole minutes as "min", and anything else as whole seconds with
    // the fraction dropped. So 3660 gives "61min", 90.5 gives "90s", and 0, being a whole hour,
    // gives "0h". Negative values follow the same rules.
    const Case cases[] = {
        {60, "1min"},    {300, "5min"}, {900, "15min"}, {3600, "1h"},   {3660, "61min"},
        {5400, "90min"}, {7200, "2h"},  {86400, "24h"}, {45, "45s"},    {59.9, "59s"},
        {90.5, "90s"},   {1.5, "1s"},   {0, "0h"},      {-60, "-1min"}, {-3600, "-1h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TollwardRule::windowLabel(c.seconds), c.label) << c.seconds;
    }
}

TEST(TollwardRuleTests, WindowsOutsideTheIntegerRangeStillGetALabel) {
    // Such windows can only come from a hand-edited file; the label must not crash.
    EXPECT_EQ(TollwardRule::windowLabel(std::nan("")), "0h");
    EXPECT_FALSE(TollwardRule::windowLabel(1e300).empty());
    EXPECT_FALSE(TollwardRule::windowLabel(-std::numeric_limits<double>::infinity()).empty());
}

TEST(TollwardRuleTests, EqualityIncludesTheId) {
    const TollwardRule a{ruleId, 60, 100, ActionLevel::notify, true};
    TollwardRule b = a;
    EXPECT_EQ(a, b);
    // Changing only the id is enough to make two rules unequal.
    b.id = "0C247A3E-C36C-495A-93FC-E621E1F86E5F";
    EXPECT_NE(a, b);
}

TEST(TollwardRuleTests, WritesTheFiveKeysInOrderAndReadsThemBack) {
    const TollwardRule rule{ruleId, 300, 52428800, ActionLevel::ask, false};
    // The window is written as a floating-point number (300.0), while the threshold is written as
    // an integer.
    EXPECT_EQ(Json::dump(rule.toJson()),
              R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":300.0,)"
              R"("thresholdBytes":52428800,"level":"ask","enabled":false})");
    const auto read = TollwardRule::fromJson(*Json::parse(Json::dump(rule.toJson())));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, rule);
}

TEST(TollwardRuleTests, ReadingRequiresEveryKeyOfTheRightKind) {
    // Each text breaks one rule of reading: a missing or null `enabled`, a negative or fractional
    // threshold, a string window, a level in the wrong case, an integer used as a boolean, an id
    // that is not a UUID, or an array instead of an object.
    const char* const rejected[] = {
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":1,"level":"ask"})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":1,"level":"ask","enabled":null})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":-1,"level":"ask","enabled":true})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":1.5,"level":"ask","enabled":true})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":"60","thresholdBytes":1,"level":"ask","enabled":true})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":1,"level":"Ask","enabled":true})",
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"thresholdBytes":1,"level":"ask","enabled":1})",
        R"({"id":"not-a-uuid","windowSeconds":60,"thresholdBytes":1,"level":"ask","enabled":true})",
        R"(["id"])",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(TollwardRule::fromJson(*Json::parse(text)).has_value()) << text;
    }
    const auto lenient = TollwardRule::fromJson(*Json::parse(
        R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","windowSeconds":-0.5,"thresholdBytes":0,)"
        R"("level":"enforce","enabled":true,"extra":[1]})"));
    ASSERT_TRUE(lenient.has_value());
    // The lower-case id reads back equal to the upper-case `ruleId`. A negative window, a zero
    // threshold and the unknown `extra` key are all accepted.
    EXPECT_EQ(*lenient, (TollwardRule{ruleId, -0.5, 0, ActionLevel::enforce, true}));
}

}  // namespace
}  // namespace tollward

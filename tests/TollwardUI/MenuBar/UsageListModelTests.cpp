/*
 * Tests the model behind the menu's usage list: picking the primary rule, splitting per-app usage
 * into shown rows and a summary of the rest, and choosing the title, limit, warning and empty
 * text. Small builders make rules and numbered app lists, and operator+ joins two lists so each
 * case fixes its order. Expected rows follow from the byte floor each case names and from a cap of
 * six shown rows. Anything that is left out is counted into the summary.
 */
#include "TollwardUI/MenuBar/UsageListModel.hpp"
#include "tests/support/ByteUnits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tollward {
namespace {

using Names = std::vector<std::string>;

using testing::MB;

// Only the window, threshold and enabled flag vary between cases; the id is empty and the level is
// always notify.
TollwardRule rule(double window, std::uint64_t threshold, bool enabled = true) {
    return {"", window, threshold, ActionLevel::notify, enabled};
}

Names names(const std::vector<AppUsage>& apps) {
    Names result;
    for (const auto& app : apps) {
        result.push_back(app.app);
    }
    return result;
}

// `count` apps named <prefix>1… with `bytes` each.
std::vector<AppUsage> apps(const std::string& prefix, int count, std::uint64_t bytes) {
    std::vector<AppUsage> result;
    for (int i = 1; i <= count; ++i) {
        result.push_back({prefix + std::to_string(i), bytes, {}});
    }
    return result;
}

// The first list is taken by value, appended to and returned, so apps("a", …) + apps("b", …) keeps
// the a-apps ahead of the b-apps.
std::vector<AppUsage> operator+(std::vector<AppUsage> first, const std::vector<AppUsage>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(UsageListModelTests, ThePrimaryRuleIsTheEnabledOneWithTheSmallestWindow) {
    struct Case {
        const char* name;
        std::vector<TollwardRule> rules;
        std::optional<std::uint64_t> threshold;  // of the rule chosen
    };
    // Equal windows keep the earlier rule: the two 60-second rules give threshold 2, not 3.
    const std::vector<Case> cases{
        {"no rules", {}, std::nullopt},
        {"none enabled", {rule(60, 1, false), rule(300, 2, false)}, std::nullopt},
        {"smallest window", {rule(3600, 1), rule(60, 2), rule(300, 3)}, 2},
        {"a disabled smaller one is skipped", {rule(30, 1, false), rule(300, 2)}, 2},
        {"the first of equal windows", {rule(300, 1), rule(60, 2), rule(60, 3)}, 2},
    };
    for (const Case& c : cases) {
        const auto primary = UsageListModel::primaryRule(c.rules);
        EXPECT_EQ(primary ? std::optional(primary->thresholdBytes) : std::nullopt, c.threshold)
            << c.name;
    }
    // With no rule the label falls back to 1min and the threshold to 0.
    EXPECT_EQ(UsageListModel::windowLabel(std::nullopt), "1min");
    EXPECT_EQ(UsageListModel::threshold(std::nullopt), 0u);
    // A 300-second window is labelled 5min.
    EXPECT_EQ(UsageListModel::windowLabel(rule(300, 1)), "5min");
}

TEST(UsageListModelTests, RowsAndTheSummaryOfTheOthers) {
    struct Case {
        const char* name;
        std::uint64_t threshold;
        std::vector<AppUsage> usage;
        Names rows;
        std::optional<std::string> summary;
    };
    // Each floor case puts one app exactly at the floor and one a byte under it: the first becomes
    // a row and the second goes to the summary, rounded to 1.0 MB or 5.0 MB.
    const std::vector<Case> cases{
        {"no rule: floor 1 MB",
         0,
         apps("a", 1, MB) + apps("b", 1, MB - 1),
         {"a1"},
         "1 more apps \u00B7 1.0 MB"},
        {"10 MB: floor 1 MB",
         10 * MB,
         apps("a", 1, MB) + apps("b", 1, MB - 1),
         {"a1"},
         "1 more apps \u00B7 1.0 MB"},
        {"20 MB: floor 1 MB",
         20 * MB,
         apps("a", 1, MB) + apps("b", 1, MB - 1),
         {"a1"},
         "1 more apps \u00B7 1.0 MB"},
        {"100 MB: floor 5 MB, exactly the floor and one byte under",
         100 * MB,
         apps("a", 1, 5 * MB) + apps("b", 1, 5 * MB - 1),
         {"a1"},
         "1 more apps \u00B7 5.0 MB"},
        {"eight above the floor, three below",
         10 * MB,
         apps("a", 8, 4 * MB) + apps("b", 3, MB / 2),
         {"a1", "a2", "a3", "a4", "a5", "a6"},
         // a7 and a8 past the sixth row, b1 to b3 under the floor: 8 MB + 1.5 MB.
         "5 more apps \u00B7 9.5 MB"},
        {"all under the floor", 0, apps("b", 3, MB / 4), {}, "3 more apps \u00B7 0.8 MB"},
        {"everything shown", 0, apps("a", 2, 2 * MB), {"a1", "a2"}, std::nullopt},
    };
    // In the all-under case three quarter-MB apps sum to 0.75 MB, shown as 0.8 MB; when every app
    // is shown the summary is absent.
    for (const Case& c : cases) {
        const UsageListModel::Rows rows = UsageListModel::rows(c.usage, c.threshold);
        EXPECT_EQ(names(rows.shown), c.rows) << c.name;
        EXPECT_EQ(rows.summary, c.summary) << c.name;
    }
}

TEST(UsageListModelTests, TheSummarySumSaturatesInsteadOfWrapping) {
    // huge is 2^63, so two of them would wrap to zero; the two apps past the sixth row instead sum
    // to the maximum, and the maximum over 2^30 prints as 17179869184.00 GB.
    constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 2 + 1;
    const auto rows = UsageListModel::rows(apps("a", 8, huge), 0);
    EXPECT_EQ(rows.othersCount, 2u);
    EXPECT_EQ(rows.othersBytes, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(rows.summary, "2 more apps \u00B7 17179869184.00 GB");
}

TEST(UsageListModelTests, WarningsAndTheEmptyStateComeBeforeTheRows) {
    const std::vector<AppUsage> busy = apps("a", 2, 2 * MB);
    const std::vector<AppUsage> none;
    const std::optional<TollwardRule> primary = rule(60, 10 * MB);
    const Capabilities full(AppEdition::pro, false, true);
    const Capabilities blind(AppEdition::pro, true, false);
    struct Case {
        const char* name;
        const std::vector<AppUsage>& usage;
        const Capabilities& capabilities;
        bool failed;
        bool running;
        std::optional<std::string> warning;
        std::optional<std::string> empty;
        std::size_t rows;
    };
    // The cases show the precedence: a blocked-sampling reason is shown instead of the failed-pass
    // warning, any warning leaves no rows even with usage, and with no usage the empty text
    // depends on whether the engine is running.
    const std::vector<Case> cases{
        {"sampling impossible", busy, blind, true, true, blind.samplingBlockedReason(),
         std::nullopt, 0},
        {"last pass failed", busy, full, true, true,
         "Couldn't read per-app traffic just now \u2014 retrying", std::nullopt, 0},
        {"nothing yet", none, full, false, true, std::nullopt, "No traffic yet", 0},
        {"stopped", none, full, false, false, std::nullopt, "Tollward is off", 0},
        {"rows", busy, full, false, false, std::nullopt, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        const auto list =
            UsageListModel::list({c.usage, primary, c.capabilities, c.failed, c.running});
        // The title and limit come from the primary rule in every case, whatever the state.
        EXPECT_EQ(list.title, "Last 1min") << c.name;
        EXPECT_EQ(list.limit, "limit 10.0 MB") << c.name;
        EXPECT_EQ(list.warning, c.warning) << c.name;
        EXPECT_EQ(list.emptyText, c.empty) << c.name;
        EXPECT_EQ(list.rows.shown.size(), c.rows) << c.name;
    }
    ASSERT_TRUE(blind.samplingBlockedReason().has_value());

    // Without a rule the title still reads Last 1min and no limit line is given.
    const auto withoutRule = UsageListModel::list({busy, std::nullopt, full, false, true});
    EXPECT_EQ(withoutRule.title, "Last 1min");
    EXPECT_EQ(withoutRule.limit, std::nullopt);
}

}  // namespace
}  // namespace tollward

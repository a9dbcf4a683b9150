/*
 * Checks the wording, style and buttons that `NotificationComposer` builds for each kind of
 * warning. Single-breach plans take their style and buttons from the action level. Blocked,
 * repeated, loop and enforced plans have their own wording. Merged plans combine many breaches. An
 * optional budget adds one line that reports the used share and what is left, and each body that
 * has one ends with it.
 */
#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "tests/support/ByteUnits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tollward {
namespace {

using Action = NotificationAction;
using testing::GB;
using testing::MB;
const NotificationStyle transient = NotificationStyle::transient;
const NotificationStyle persistent = NotificationStyle::persistent;

RuleBreach breach(const std::string& app, std::uint64_t bytes, ActionLevel level,
                  double window = 3600, std::uint64_t threshold = 250 * MB) {
    return {app,
            TollwardRule{"5F1D3A4C-2B6E-4C7D-8E9F-0A1B2C3D4E5F", window, threshold, level, true},
            bytes,
            {42}};
}

BudgetStatus budget(std::uint64_t used, std::uint64_t plan) {
    BudgetStatus status;
    status.usedBytes = used;
    status.planBytes = plan;
    return status;
}

TEST(NotificationComposerTests, BudgetLineShowsTheUsedShareAndWhatIsLeft) {
    EXPECT_EQ(NotificationComposer::budgetLine(std::nullopt), "");
    // The used share is capped at 100% and what is left stops at zero. A zero plan gives 0% rather
    // than a division by zero.
    EXPECT_EQ(NotificationComposer::budgetLine(budget(40 * GB, 30 * GB)),
              "100% of your plan used \u00B7 0.0 MB left");
    EXPECT_EQ(NotificationComposer::budgetLine(budget(5 * GB, 0)),
              "0% of your plan used \u00B7 0.0 MB left");
    // 1/3 of the plan is cut to 33%, and 3 GB − 1 GB leaves "2.00 GB".
    EXPECT_EQ(NotificationComposer::budgetLine(budget(1 * GB, 3 * GB)),
              "33% of your plan used \u00B7 2.00 GB left");
    // Truncated, never rounded up to a full plan.
    EXPECT_EQ(NotificationComposer::budgetLine(budget(999, 1000)),
              "99% of your plan used \u00B7 0.0 MB left");
}

TEST(NotificationComposerTests, EveryPlanHasItsWordingAndButtons) {
    const auto status = budget(15 * GB, 30 * GB);
    const std::string line = "50% of your plan used \u00B7 15.00 GB left";
    // Bytes, then the window as text, then the rule's limit. This subtitle is shared by notify,
    // ask and enforce.
    const std::string subtitle = "300.0 MB in 1h \u00B7 limit 250.0 MB";
    const std::string title = "Photos is using a lot of data";
    const std::vector<Action> ask{Action::snooze, Action::suspend, Action::allowlist, Action::view};
    const std::string repeatedBody =
        "It is set to always block, so it is asked about every time it moves. Let this transfer "
        "finish, or stop asking until tomorrow.\n";
    const std::string loopBody =
        "Stopping it just makes it start over, so it is frozen instead. Let it finish once, or "
        "never limit it.\n";
    const std::vector<Action> blockedButtons{Action::terminate, Action::allowOnce,
                                             Action::muteToday, Action::view};
    const std::vector<Action> repeatedButtons{Action::allowOnce, Action::muteToday,
                                              Action::terminate, Action::view};
    const std::vector<std::string> photos{"Photos"};
    const struct {
        const char* name;
        NotificationPlan actual;
        NotificationPlan expected;
    } table[] = {
        {"highlight is never shown",
         NotificationComposer::plan(breach("Photos", 300 * MB, ActionLevel::highlight), status),
         {transient, "", "", "", {}, photos}},
        {"notify without a budget",
         NotificationComposer::plan(breach("Photos", 300 * MB, ActionLevel::notify), std::nullopt),
         {transient, title, subtitle, "", {}, photos}},
        {"notify with a budget",
         NotificationComposer::plan(breach("Photos", 300 * MB, ActionLevel::notify), status),
         {transient, title, subtitle, line, {}, photos}},
        {"ask",
         NotificationComposer::plan(breach("Photos", 300 * MB, ActionLevel::ask), status),
         {persistent, title, subtitle, line, ask, photos}},
        {"enforce",
         NotificationComposer::plan(breach("Photos", 300 * MB, ActionLevel::enforce, 5400, 2 * GB),
                                    std::nullopt),
         {persistent, title, "300.0 MB in 90min \u00B7 limit 2.00 GB", "", ask, photos}},
        {"always-block ask set by the user",
         NotificationComposer::blockedAppPlan("Photos", 300 * 1024, status, false, 3),
         {persistent, "Photos is reaching for the hotspot",
          "0.3 MB so far \u00B7 you set this app to always block", line, blockedButtons, photos}},
        {"always-block ask from a preset",
         NotificationComposer::blockedAppPlan("Photos", 300 * 1024, std::nullopt, true, 0),
         {persistent, "Photos is reaching for the hotspot",
          "0.3 MB so far \u00B7 from the dev tools preset you added", "", blockedButtons, photos}},
        {"fourth ask within the hour",
         NotificationComposer::blockedAppPlan("Photos", 300 * 1024, status, true, 4),
         {persistent, "Photos keeps reaching for the hotspot",
          "Asked 4 times in the last hour \u00B7 0.3 MB in the last minute", repeatedBody + line,
          repeatedButtons, photos}},
        {"repeated ask without a budget keeps the line break",
         NotificationComposer::repeatedAskPlan("Photos", 0, std::nullopt, 7),
         {persistent, "Photos keeps reaching for the hotspot",
          "Asked 7 times in the last hour \u00B7 0.0 MB in the last minute", repeatedBody,
          repeatedButtons, photos}},
        {"loop breaker",
         NotificationComposer::loopBreakerPlan("Photos", 3, 1536 * MB, status),
         {persistent,
          "Photos keeps coming back",
          "3 times in 6 h \u00B7 \u22651.50 GB spent retrying",
          loopBody + line,
          {Action::resumeAndSnooze, Action::allowlist, Action::view},
          photos}},
        {"paused",
         NotificationComposer::enforcedPlan("Photos", 300 * MB, "1h", EnforcementAction::suspend),
         {persistent,
          "Photos was paused",
          "300.0 MB in 1h",
          "It is frozen, not closed \u2014 resume and it picks up where it left off.",
          {Action::resume, Action::resumeAndSnooze},
          photos}},
        {"asked to quit",
         NotificationComposer::enforcedPlan("Photos", 300 * MB, "1h", EnforcementAction::terminate),
         {persistent, "Photos was stopped", "300.0 MB in 1h", "", {Action::view}, photos}},
        {"force-quit",
         NotificationComposer::enforcedPlan("Photos", 300 * MB, "45s", EnforcementAction::kill),
         {persistent, "Photos was stopped", "300.0 MB in 45s", "", {Action::view}, photos}},
    };
    // Fields are compared one by one so that a failure names the field that differs.
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual.style, row.expected.style);
        EXPECT_EQ(row.actual.title, row.expected.title);
        EXPECT_EQ(row.actual.subtitle, row.expected.subtitle);
        EXPECT_EQ(row.actual.body, row.expected.body);
        EXPECT_EQ(row.actual.actions, row.expected.actions);
        EXPECT_EQ(row.actual.apps, row.expected.apps);
    }
}

// The subtitle sums all bytes, 2024 MB ≈ 1.98 GB, and uses the first breach's window: 600 s gives
// "10min" here. The body lists only the first four apps in the given order, but `apps` keeps all
// six.
TEST(NotificationComposerTests, MergedPlanShowsFourAppsAndNamesAll) {
    const std::vector<RuleBreach> breaches{
        breach("A", 100 * MB, ActionLevel::notify, 600),
        breach("B", 200 * MB, ActionLevel::ask, 3600),
        breach("C", 300 * MB, ActionLevel::notify),
        breach("D", 400 * MB, ActionLevel::enforce),
        breach("E", 500 * MB, ActionLevel::notify),
        breach("F", 524 * MB, ActionLevel::notify),
    };
    const auto withBudget = NotificationComposer::mergedPlan(breaches, budget(0, 10 * GB));
    EXPECT_EQ(withBudget,
              (NotificationPlan{persistent,
                                "6 apps are using a lot of data",
                                "1.98 GB in 10min",
                                "A 100.0 MB \u00B7 B 200.0 MB \u00B7 C 300.0 MB \u00B7 D 400.0 MB\n"
                                "0% of your plan used \u00B7 10.00 GB left",
                                {Action::view, Action::snoozeAll},
                                {"A", "B", "C", "D", "E", "F"}}));

    // With B first its one hour window is used. Without a budget there is no newline in the body.
    const auto two = NotificationComposer::mergedPlan({breaches[1], breaches[0]}, std::nullopt);
    EXPECT_EQ(two.title, "2 apps are using a lot of data");
    EXPECT_EQ(two.subtitle, "300.0 MB in 1h");
    EXPECT_EQ(two.body, "B 200.0 MB \u00B7 A 100.0 MB");
    EXPECT_EQ(two.apps, (std::vector<std::string>{"B", "A"}));
}

TEST(NotificationComposerTests, MergedPlanSurvivesExtremeInput) {
    // Totals stop at the largest count instead of wrapping.
    const auto huge = NotificationComposer::mergedPlan(
        {breach("A", UINT64_MAX, ActionLevel::notify), breach("B", GB, ActionLevel::notify)},
        std::nullopt);
    EXPECT_EQ(huge.subtitle, "17179869184.00 GB in 1h");
    // Nothing to merge is nothing to show.
    EXPECT_EQ(NotificationComposer::mergedPlan({}, std::nullopt).title, "");
}

}  // namespace
}  // namespace tollward

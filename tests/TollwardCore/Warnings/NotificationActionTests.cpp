/*
 * Checks that every notification action and notification style turns into its raw string and back
 * again, and that only exact strings are read back. Actions also have a fixed button title and a
 * destructive flag. `NotificationPlan` equality compares every field, including the order of the
 * apps.
 */
#include "TollwardCore/Warnings/NotificationAction.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TollwardCore/Warnings/NotificationPlan.hpp"
#include "TollwardCore/Warnings/NotificationStyle.hpp"

namespace tollward {
namespace {

TEST(NotificationActionTests, EveryActionHasItsRawValueTitleAndWeight) {
    const struct {
        NotificationAction action;
        const char* raw;
        const char* title;
        bool destructive;
    } table[] = {
        {NotificationAction::snooze, "snooze", "Snooze 15 min", false},
        {NotificationAction::suspend, "suspend", "Pause", true},
        {NotificationAction::allowlist, "allowlist", "Never limit", false},
        {NotificationAction::view, "view", "Show details", false},
        {NotificationAction::terminate, "terminate", "Stop it", true},
        {NotificationAction::allowOnce, "allowOnce", "Allow until done", false},
        {NotificationAction::muteToday, "muteToday", "Stop asking today", false},
        {NotificationAction::resume, "resume", "Resume", false},
        {NotificationAction::resumeAndSnooze, "resumeAndSnooze", "Resume + snooze", false},
        {NotificationAction::snoozeAll, "snoozeAll", "Snooze all", false},
    };
    // The table rows must follow the order of `allNotificationActions`, because row i is compared
    // with element i. A new action needs a row here in the same position.
    ASSERT_EQ(std::size(table), allNotificationActions.size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const auto& row = table[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allNotificationActions[i], row.action);
        // Only suspend and terminate are marked destructive.
        EXPECT_EQ(rawValue(row.action), row.raw);
        EXPECT_EQ(title(row.action), row.title);
        EXPECT_EQ(isDestructive(row.action), row.destructive);
        EXPECT_EQ(notificationActionFromRawValue(row.raw), row.action);
    }
}

TEST(NotificationActionTests, OnlyExactRawValuesAreAccepted) {
    // Matching is case-sensitive and does not trim, so changed case, a trailing space or an empty
    // string gives nullopt.
    for (const char* raw : {"Snooze", "snooze ", "", "VIEW", "resumeandsnooze"}) {
        EXPECT_EQ(notificationActionFromRawValue(raw), std::nullopt) << '"' << raw << '"';
    }
}

TEST(NotificationActionTests, StylesConvertBothWaysAndNothingElse) {
    // The round trip covers every style, so a new style breaks this loop unless it gets a unique
    // raw string.
    for (const NotificationStyle style : allNotificationStyles) {
        EXPECT_EQ(notificationStyleFromRawValue(rawValue(style)), style);
    }
    EXPECT_EQ(rawValue(NotificationStyle::persistent), "persistent");
    EXPECT_EQ(notificationStyleFromRawValue("transient"), NotificationStyle::transient);
    EXPECT_EQ(notificationStyleFromRawValue("Transient"), std::nullopt);
    EXPECT_EQ(notificationStyleFromRawValue(""), std::nullopt);
}

TEST(NotificationActionTests, PlansDifferingInTheOrderOfAppsDiffer) {
    const NotificationPlan plan{NotificationStyle::persistent,
                                "t",
                                "s",
                                "b",
                                {NotificationAction::view, NotificationAction::snoozeAll},
                                {"A", "B"}};
    NotificationPlan reordered = plan;
    // A copy compares equal, and changing only the order of `apps` makes the plans unequal.
    EXPECT_EQ(reordered, plan);
    reordered.apps = {"B", "A"};
    EXPECT_NE(reordered, plan);
}

}  // namespace
}  // namespace tollward

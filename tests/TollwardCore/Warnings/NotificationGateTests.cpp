/*
 * Checks which warning channels `NotificationCapability` reports as working, the notes it gives
 * the user, and how `NotificationGate` lowers an action level when no warning can reach the user.
 * A default capability has every flag set and gives no note.
 */
#include "TollwardCore/Warnings/NotificationGate.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(NotificationGateTests, CapabilityTellsWhichChannelsWork) {
    // With only the third flag set, system notifications count as off but the user can still be
    // notified, so there is a note and no blocked reason. With only the first flag set, nothing
    // can notify.
    const NotificationCapability toastsOnly{false, false, true};
    EXPECT_FALSE(toastsOnly.systemNotificationsWork());
    EXPECT_TRUE(toastsOnly.canNotify());
    EXPECT_EQ(toastsOnly.blockedReason(), std::nullopt);
    EXPECT_EQ(toastsOnly.systemNotificationNote(),
              "System notifications are off. Warnings still appear on screen.");

    const NotificationCapability alertsOff{true, false, false};
    EXPECT_FALSE(alertsOff.canNotify());
    EXPECT_EQ(alertsOff.blockedReason(),
              "Warnings can't reach you right now, so automatic action stays disabled.");

    const NotificationCapability start;
    EXPECT_EQ(start, (NotificationCapability{true, true, true}));
    EXPECT_EQ(start.systemNotificationNote(), std::nullopt);
    EXPECT_EQ(start.blockedReason(), std::nullopt);
}

TEST(NotificationGateTests, EnforceWaitsForAWayToTellTheUser) {
    const NotificationCapability deaf{false, false, false};
    const NotificationCapability toastsOnly{false, false, true};
    for (const ActionLevel level : allActionLevels) {
        SCOPED_TRACE(rawValue(level));
        // When no channel works, enforce drops to ask and every other level passes through
        // unchanged. With any working channel, every level is kept.
        const ActionLevel gated = level == ActionLevel::enforce ? ActionLevel::ask : level;
        EXPECT_EQ(NotificationGate::effectiveLevel(level, deaf), gated);
        EXPECT_EQ(NotificationGate::effectiveLevel(level, toastsOnly), level);
    }
}

}  // namespace
}  // namespace tollward

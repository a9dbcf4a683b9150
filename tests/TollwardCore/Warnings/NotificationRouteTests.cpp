/*
 * Checks where viewing a notification leads in the settings window, and the raw string conversion
 * of settings tabs.
 */
#include "TollwardCore/Warnings/NotificationRoute.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Destination = NotificationRoute::Destination;

// Exactly one app opens that app on the apps tab. No apps, or two or more, open the log tab with
// no app selected.
TEST(NotificationRouteTests, OneAppOpensItsDetailsOtherwiseTheLog) {
    EXPECT_EQ(NotificationRoute::destinationForViewing({"A"}),
              (Destination{"A", SettingsTab::apps}));
    EXPECT_EQ(NotificationRoute::destinationForViewing({}),
              (Destination{std::nullopt, SettingsTab::log}));
    EXPECT_EQ(NotificationRoute::destinationForViewing({"A", "B"}),
              (Destination{std::nullopt, SettingsTab::log}));
}

TEST(NotificationRouteTests, TabsConvertBothWaysExactly) {
    // These strings must follow the order of `allSettingsTabs`. Reading is case-sensitive, and an
    // empty string matches no tab.
    const char* raws[] = {"plan", "rules", "apps", "log", "about"};
    ASSERT_EQ(std::size(raws), allSettingsTabs.size());
    for (std::size_t i = 0; i < allSettingsTabs.size(); ++i) {
        EXPECT_EQ(rawValue(allSettingsTabs[i]), raws[i]);
        EXPECT_EQ(settingsTabFromRawValue(raws[i]), allSettingsTabs[i]);
    }
    EXPECT_EQ(settingsTabFromRawValue("Log"), std::nullopt);
    EXPECT_EQ(settingsTabFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace tollward

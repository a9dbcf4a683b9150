/*
 * A list of exactly one app opens that app's detail over the apps tab; an empty list or one with
 * several apps opens the log with no detail app.
 */
#include "TollwardCore/Warnings/NotificationRoute.hpp"

namespace tollward {

NotificationRoute::Destination NotificationRoute::destinationForViewing(
    const std::vector<std::string>& apps) {
    if (apps.size() == 1) {
        return {apps.front(), SettingsTab::apps};
    }
    return {std::nullopt, SettingsTab::log};
}

}  // namespace tollward

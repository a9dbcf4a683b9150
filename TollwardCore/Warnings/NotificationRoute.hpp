#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Warnings/SettingsTab.hpp"

namespace tollward {

// Where a "view" answer to a warning opens the settings window.
namespace NotificationRoute {

struct Destination {
    std::optional<std::string> detailApp;  // the app whose detail sheet is shown
    SettingsTab tab = SettingsTab::plan;

    bool operator==(const Destination&) const = default;
};

// One app opens its detail sheet over the apps tab; none or several open the event log.
[[nodiscard]] Destination destinationForViewing(const std::vector<std::string>& apps);

}  // namespace NotificationRoute

}  // namespace tollward

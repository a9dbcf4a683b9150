#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/SettingsTab.hpp"

// The one place where an answer to a warning (a notification's button, a click on the
// notification, a toast's button) becomes engine operations.
namespace tollward::NotificationActionRouter {

// Performs `action` for the apps the warning named, in their order; an empty list makes the
// per-app actions do nothing. `openSettings` is called at most once, before this returns, and
// is not kept. Main thread only.
void perform(NotificationAction action, const std::vector<std::string>& apps,
             TollwardEngine& engine, const std::function<void(SettingsTab)>& openSettings);

}  // namespace tollward::NotificationActionRouter

#pragma once

#include <string>
#include <vector>

#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationStyle.hpp"

namespace tollward {

// One warning as the user will see it. A plan with an empty title is neither shown nor posted.
// Every answer applies to all of `apps`.
struct NotificationPlan {
    NotificationStyle style = NotificationStyle::transient;
    std::string title;
    std::string subtitle;
    std::string body;
    std::vector<NotificationAction> actions;  // buttons in display order
    std::vector<std::string> apps;

    bool operator==(const NotificationPlan&) const = default;
};

}  // namespace tollward

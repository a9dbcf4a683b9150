/*
 * Maps each notification action to its raw name and its button title from one switch, so both
 * strings for an action come from the same case. Reading a raw name back scans
 * allNotificationActions for an exact match. Only suspend and terminate are marked destructive.
 */
#include "TollwardCore/NotificationAction.hpp"

namespace tollward {

namespace {

// Pairs the raw name used for matching with the title shown to the user.
struct ActionText {
    std::string_view raw;
    std::string_view title;
};

ActionText text(NotificationAction action) noexcept {
    switch (action) {
        case NotificationAction::snooze:
            return {"snooze", "Snooze 15 min"};
        case NotificationAction::suspend:
            return {"suspend", "Pause"};
        case NotificationAction::allowlist:
            return {"allowlist", "Never limit"};
        case NotificationAction::view:
            return {"view", "Show details"};
        case NotificationAction::terminate:
            return {"terminate", "Stop it"};
        case NotificationAction::allowOnce:
            return {"allowOnce", "Allow until done"};
        case NotificationAction::muteToday:
            return {"muteToday", "Stop asking today"};
        case NotificationAction::resume:
            return {"resume", "Resume"};
        case NotificationAction::resumeAndSnooze:
            return {"resumeAndSnooze", "Resume + snooze"};
        case NotificationAction::snoozeAll:
            return {"snoozeAll", "Snooze all"};
    }
    // Reached only for a value outside the enumerators, which then reads as view.
    return {"view", "Show details"};
}

}  // namespace

std::string_view rawValue(NotificationAction action) noexcept {
    return text(action).raw;
}

std::string_view title(NotificationAction action) noexcept {
    return text(action).title;
}

bool isDestructive(NotificationAction action) noexcept {
    return action == NotificationAction::suspend || action == NotificationAction::terminate;
}

// Case-sensitive: "Snooze" gives nothing, and an action left out of allNotificationActions could
// never be read back.
std::optional<NotificationAction> notificationActionFromRawValue(std::string_view raw) noexcept {
    for (const NotificationAction action : allNotificationActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

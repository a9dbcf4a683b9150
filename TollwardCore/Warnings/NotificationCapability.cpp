/*
 * Turns the capability flags into two user-facing notes. The blocked reason appears only when
 * neither system notifications nor the in-app channel work. The toast note appears whenever system
 * notifications are off, whether or not toasts are available.
 */
#include "TollwardCore/Warnings/NotificationCapability.hpp"

namespace tollward {

std::optional<std::string> NotificationCapability::blockedReason() const {
    if (canNotify()) {
        return std::nullopt;
    }
    return "Warnings can't reach you right now, so automatic action stays disabled.";
}

std::optional<std::string> NotificationCapability::systemNotificationNote() const {
    if (systemNotificationsWork()) {
        return std::nullopt;
    }
    return "System notifications are off. Warnings still appear on screen.";
}

}  // namespace tollward

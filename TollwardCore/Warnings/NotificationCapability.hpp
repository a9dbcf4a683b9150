#pragma once

#include <optional>
#include <string>

namespace tollward {

// Whether warnings can reach the user: through system notifications, or on-screen toasts.
struct NotificationCapability {
    bool authorized = true;
    bool alertsEnabled = true;
    bool inAppChannelAvailable = true;

    [[nodiscard]] bool systemNotificationsWork() const noexcept {
        return authorized && alertsEnabled;
    }
    [[nodiscard]] bool canNotify() const noexcept {
        return systemNotificationsWork() || inAppChannelAvailable;
    }
    // Why automatic action is held back; absent while warnings get through.
    [[nodiscard]] std::optional<std::string> blockedReason() const;
    // A note that only the toasts are left; absent while system notifications work.
    [[nodiscard]] std::optional<std::string> systemNotificationNote() const;

    bool operator==(const NotificationCapability&) const = default;
};

}  // namespace tollward

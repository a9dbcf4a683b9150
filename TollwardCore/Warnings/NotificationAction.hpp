#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// The answers a warning offers. The raw values identify the buttons of the system notification
// and come back with the user's answer.
enum class NotificationAction {
    snooze,
    suspend,
    allowlist,
    view,
    terminate,
    allowOnce,
    muteToday,
    resume,
    resumeAndSnooze,
    snoozeAll,
};

inline constexpr std::array<NotificationAction, 10> allNotificationActions{
    NotificationAction::snooze,          NotificationAction::suspend,
    NotificationAction::allowlist,       NotificationAction::view,
    NotificationAction::terminate,       NotificationAction::allowOnce,
    NotificationAction::muteToday,       NotificationAction::resume,
    NotificationAction::resumeAndSnooze, NotificationAction::snoozeAll};

[[nodiscard]] std::string_view rawValue(NotificationAction action) noexcept;
// The button text. The snooze button always reads "Snooze 15 min", whatever the snooze setting.
[[nodiscard]] std::string_view title(NotificationAction action) noexcept;
// Pausing and stopping an app are shown as destructive buttons.
[[nodiscard]] bool isDestructive(NotificationAction action) noexcept;
// Absent for any text other than the ten raw values (compared case-sensitively).
[[nodiscard]] std::optional<NotificationAction> notificationActionFromRawValue(
    std::string_view raw) noexcept;

}  // namespace tollward

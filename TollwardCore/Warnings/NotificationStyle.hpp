#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// How a warning is shown: a transient one closes by itself and makes no sound; a persistent one
// stays until it is answered and is posted with sound.
enum class NotificationStyle { transient, persistent };

inline constexpr std::array<NotificationStyle, 2> allNotificationStyles{
    NotificationStyle::transient, NotificationStyle::persistent};

[[nodiscard]] std::string_view rawValue(NotificationStyle style) noexcept;
// Absent for any text other than the two raw values (compared case-sensitively).
[[nodiscard]] std::optional<NotificationStyle> notificationStyleFromRawValue(
    std::string_view raw) noexcept;

}  // namespace tollward

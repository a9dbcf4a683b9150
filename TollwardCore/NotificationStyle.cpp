/*
 * Converts notification styles to raw names and back; parsing compares exactly against each
 * style's name, so unknown or differently cased text gives nothing.
 */
#include "TollwardCore/NotificationStyle.hpp"

namespace tollward {

std::string_view rawValue(NotificationStyle style) noexcept {
    switch (style) {
        case NotificationStyle::transient:
            return "transient";
        case NotificationStyle::persistent:
            return "persistent";
    }
    // A value outside the enumerators reads as transient.
    return "transient";
}

std::optional<NotificationStyle> notificationStyleFromRawValue(std::string_view raw) noexcept {
    for (const NotificationStyle style : allNotificationStyles) {
        if (rawValue(style) == raw) {
            return style;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

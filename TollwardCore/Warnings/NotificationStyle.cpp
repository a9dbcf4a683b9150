/*
 * Maps each notification style to its raw text and back through one constexpr table. A
 * static_assert checks the table against allNotificationStyles with isCompleteRawValueTable at
 * compile time.
 */
#include "TollwardCore/Warnings/NotificationStyle.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<NotificationStyle, 2> notificationStyleRawValues{{
    {NotificationStyle::transient, "transient"},
    {NotificationStyle::persistent, "persistent"},
}};
// A false result stops the build, so the table and allNotificationStyles must be edited together.
static_assert(isCompleteRawValueTable(notificationStyleRawValues, allNotificationStyles));

}  // namespace

std::string_view rawValue(NotificationStyle style) noexcept {
    return rawValueIn(notificationStyleRawValues, style);
}

std::optional<NotificationStyle> notificationStyleFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(notificationStyleRawValues, raw);
}

}  // namespace tollward

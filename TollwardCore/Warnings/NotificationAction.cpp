/*
 * Gives each notification action its raw identifier, button title and destructive flag, and parses
 * raw identifiers back. The raw values come from one table used in both directions. The
 * static_assert checks that table against allNotificationActions at compile time through
 * isCompleteRawValueTable.
 */
#include "TollwardCore/Warnings/NotificationAction.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<NotificationAction, 10> actionRawValues{{
    {NotificationAction::snooze, "snooze"},
    {NotificationAction::suspend, "suspend"},
    {NotificationAction::allowlist, "allowlist"},
    {NotificationAction::view, "view"},
    {NotificationAction::terminate, "terminate"},
    {NotificationAction::allowOnce, "allowOnce"},
    {NotificationAction::muteToday, "muteToday"},
    {NotificationAction::resume, "resume"},
    {NotificationAction::resumeAndSnooze, "resumeAndSnooze"},
    {NotificationAction::snoozeAll, "snoozeAll"},
}};
static_assert(isCompleteRawValueTable(actionRawValues, allNotificationActions));

}  // namespace

std::string_view rawValue(NotificationAction action) noexcept {
    return rawValueIn(actionRawValues, action);
}

// The switch covers all ten actions; the trailing return applies only to a value outside the enum.
std::string_view title(NotificationAction action) noexcept {
    switch (action) {
        case NotificationAction::snooze:
            return "Snooze 15 min";
        case NotificationAction::suspend:
            return "Pause";
        case NotificationAction::allowlist:
            return "Never limit";
        case NotificationAction::view:
            return "Show details";
        case NotificationAction::terminate:
            return "Stop it";
        case NotificationAction::allowOnce:
            return "Allow until done";
        case NotificationAction::muteToday:
            return "Stop asking today";
        case NotificationAction::resume:
            return "Resume";
        case NotificationAction::resumeAndSnooze:
            return "Resume + snooze";
        case NotificationAction::snoozeAll:
            return "Snooze all";
    }
    return "Show details";
}

// Only pause and stop count as destructive; the other eight actions do not.
bool isDestructive(NotificationAction action) noexcept {
    return action == NotificationAction::suspend || action == NotificationAction::terminate;
}

std::optional<NotificationAction> notificationActionFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(actionRawValues, raw);
}

}  // namespace tollward

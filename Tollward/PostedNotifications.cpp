/*
 * Keeps the ids of posted notifications, with their offered actions and apps, in a deque capped at
 * capacity. answer turns an id and key into an action and drops that entry. forget and overflow
 * drop entries without an answer.
 */
#include "Tollward/PostedNotifications.hpp"

#include <algorithm>
#include <utility>

namespace tollward {

void PostedNotifications::remember(std::uint32_t id, std::vector<NotificationAction> offered,
                                   std::vector<std::string> apps) {
    // Dropping the id first keeps one entry per id when a server reuses an id.
    forget(id);
    entries_.push_back({id, std::move(offered), std::move(apps)});
    // The 201st entry pushes out the oldest one.
    if (entries_.size() > capacity) {
        entries_.pop_front();
    }
}

std::optional<PostedNotifications::Answer> PostedNotifications::answer(std::uint32_t id,
                                                                       std::string_view key) {
    const auto entry =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    std::optional<NotificationAction> action;
    if (key == defaultKey) {
        action = NotificationAction::view;
    } else if (const auto named = notificationActionFromRawValue(key);
               named && std::ranges::find(entry->offered, *named) != entry->offered.end()) {
        action = named;
    }
    if (!action) {
        return std::nullopt;
    }
    // The apps are moved out, not copied, because the entry is erased next.
    Answer result{*action, std::move(entry->apps)};
    entries_.erase(entry);
    return result;
}

void PostedNotifications::forget(std::uint32_t id) {
    std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

}  // namespace tollward

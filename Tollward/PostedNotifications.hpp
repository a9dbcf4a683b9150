#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Warnings/NotificationAction.hpp"

namespace tollward {

// The notifications this run posted and has not yet seen answered: what each offered and
// which apps it was about. An answer is believed only for an id found here and a key that
// notification offered, and its apps come from here, never from the message.
class PostedNotifications {
public:
    // Enough for every warning a user could still answer; the oldest are forgotten first.
    static constexpr std::size_t capacity = 200;
    // The key of the click on the notification itself, which every notification offers.
    static constexpr std::string_view defaultKey = "default";

    struct Answer {
        NotificationAction action;
        std::vector<std::string> apps;

        bool operator==(const Answer&) const = default;
    };

    void remember(std::uint32_t id, std::vector<NotificationAction> offered,
                  std::vector<std::string> apps);

    // The answer for `key` to notification `id`, which is then forgotten; absent (and nothing
    // forgotten) for an unknown id or a key it did not offer. The click on the notification
    // is the answer `view`.
    [[nodiscard]] std::optional<Answer> answer(std::uint32_t id, std::string_view key);

    void forget(std::uint32_t id);
    void clear() noexcept { entries_.clear(); }
    [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

private:
    struct Entry {
        std::uint32_t id;
        std::vector<NotificationAction> offered;
        std::vector<std::string> apps;
    };

    std::deque<Entry> entries_;  // oldest first
};

}  // namespace tollward

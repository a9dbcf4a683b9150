#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/RuleBreach.hpp"
#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// Holds the breaches worth a warning for a short window, so that apps crossing their limits at
// about the same time produce one merged warning. One per engine, used on the main thread.
class NotificationBatcher {
public:
    static constexpr double defaultWindow = 5.0;

    explicit NotificationBatcher(double window = defaultWindow) noexcept : window_(window) {}
    NotificationBatcher(const NotificationBatcher&) = delete;
    NotificationBatcher& operator=(const NotificationBatcher&) = delete;

    // Holds the breaches (one per app; a later breach of a held app replaces it only at a higher
    // level) and releases everything held once `window` seconds have passed since the first was
    // held. Absent when nothing is released.
    [[nodiscard]] std::optional<std::vector<RuleBreach>> offer(
        const std::vector<RuleBreach>& breaches, Date now);
    // Lets go of the app's held breach: what it warned about was acted on. The window starts
    // afresh once nothing is held.
    void withdraw(const std::string& app);
    // Releases everything held, whatever the time.
    [[nodiscard]] std::vector<RuleBreach> flush();
    // Moves the time kept back by `seconds`: the wall clock was set back that far.
    void moveBack(double seconds);

    [[nodiscard]] bool isEmpty() const noexcept { return pending_.empty(); }
    [[nodiscard]] double window() const noexcept { return window_; }
    [[nodiscard]] const std::vector<RuleBreach>& pending() const noexcept { return pending_; }
    [[nodiscard]] std::optional<Date> firstSeenAt() const noexcept { return firstSeenAt_; }

private:
    double window_;
    std::vector<RuleBreach> pending_;
    std::optional<Date> firstSeenAt_;
};

}  // namespace tollward

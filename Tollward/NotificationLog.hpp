#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Clock.hpp"
#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// "notifications.log" in the state directory: one line per authorization or settings answer
// of the notification server, for support. Lines are only ever appended; nothing reads them.
class NotificationLog {
public:
    static constexpr std::string_view fileName = "notifications.log";

    NotificationLog(std::filesystem::path directory, const Clock& clock);

    // "[2025-03-01 14:05:09 +0000] <message>" and a line break; the time in UTC.
    [[nodiscard]] static std::string line(Date at, std::string_view message);

    // Appends one line, creating the directory and the file (mode 0600) when missing. A line
    // that cannot be written is lost; the lines before it never are.
    void append(std::string_view message) const;

    [[nodiscard]] std::filesystem::path path() const { return directory_ / fileName; }

private:
    std::filesystem::path directory_;
    const Clock& clock_;
};

}  // namespace tollward

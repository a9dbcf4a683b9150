#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Calendar.hpp"
#include "TollwardCore/Foundation/Date.hpp"

// Whether a stored start time still names the process that holds the pid now.
namespace tollward::ProcessIdentity {

// The start time read now (`current`, in UTC) against one stored earlier: the same text, or a
// text in the local time of `calendar` that names the same instant, as start times were written
// before they were kept in UTC.
[[nodiscard]] bool sameStart(std::string_view stored, std::string_view current,
                             const Calendar& calendar);

// The instant a start time read now (in UTC) names; absent for any other text.
[[nodiscard]] std::optional<Date> startInstant(std::string_view current);

// A process's start time and executable, as one `ps -o lstart=,comm=` line gives them.
struct StartAndCommand {
    std::string start;  // as `ps -o lstart=` alone prints it, trimmed
    std::string command;
    bool operator==(const StartAndCommand&) const = default;
};

// Absent unless the line is a start time followed by a command.
[[nodiscard]] std::optional<StartAndCommand> splitStartAndCommand(std::string_view line);

}  // namespace tollward::ProcessIdentity

#pragma once

#include <optional>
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

}  // namespace tollward::ProcessIdentity

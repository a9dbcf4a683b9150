#pragma once

#include <string_view>

#include "TollwardCore/Foundation/Calendar.hpp"

// Whether a stored start time still names the process that holds the pid now.
namespace tollward::ProcessIdentity {

// The start time read now (`current`, in UTC) against one stored earlier: the same text, or a
// text in the local time of `calendar` that names the same instant, as start times were written
// before they were kept in UTC.
[[nodiscard]] bool sameStart(std::string_view stored, std::string_view current,
                             const Calendar& calendar);

}  // namespace tollward::ProcessIdentity

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"

// The internet date-time form of ISO 8601, "2024-05-01T09:30:00Z", independent of the locale
// and the time zone of the process.
namespace tollward::Iso8601 {

// The date in UTC to the whole second (fractions are dropped). A year outside 0000 to 9999 is
// written with its sign ("+10000-01-01T00:00:00Z", "-0001-12-31T23:59:59Z"); absent only for a
// date that is not finite or beyond what 64 bits of seconds hold.
[[nodiscard]] std::optional<std::string> format(Date date);

// Only the full form: a calendar date, "T", hours, minutes and seconds with colons, then "Z"
// or an offset "+hh:mm"/"-hh:mm". ASCII digits only, every field in its range, nothing before
// or after; anything else is absent.
[[nodiscard]] std::optional<Date> parse(std::string_view text);

}  // namespace tollward::Iso8601

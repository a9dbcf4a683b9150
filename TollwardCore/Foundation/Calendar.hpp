#pragma once

#include <optional>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/LocalTime.hpp"

namespace tollward {

// The local calendar of the process's time zone (TZ), so days begin at local midnight.
// Fractions of a second are dropped when a date is broken into fields.
class Calendar {
public:
    [[nodiscard]] LocalTime components(Date date) const;

    // The date of the given local fields; out-of-range fields carry over (day 32 is the next
    // month's first). A local time that happens twice, as the clocks go back, is the first of
    // the two; one that the clocks skip is the first time after the gap. The same fields give
    // the same date whatever was asked before. Absent when the fields name no representable
    // time.
    [[nodiscard]] std::optional<Date> date(const LocalTime& fields) const;

    [[nodiscard]] Date startOfDay(Date date) const;
    [[nodiscard]] Date nextMidnight(Date date) const;
    [[nodiscard]] Date addingDays(Date date, int days) const;

    // "yyyy-MM-dd" of the local day.
    [[nodiscard]] std::string dayKey(Date date) const;
    // "HH:mm" of the local time of day.
    [[nodiscard]] std::string timeOfDay(Date date) const;
};

}  // namespace tollward

#include "TollwardCore/Foundation/Calendar.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tollward {

namespace {

constexpr std::time_t secondsPerDay = 86400;

std::time_t toTimeT(double unixSeconds) {
    constexpr auto lowest = static_cast<double>(std::numeric_limits<std::int32_t>::min()) * 1024.0;
    constexpr auto highest = static_cast<double>(std::numeric_limits<std::int32_t>::max()) * 1024.0;
    if (std::isnan(unixSeconds)) {
        return 0;
    }
    return static_cast<std::time_t>(std::floor(std::clamp(unixSeconds, lowest, highest)));
}

std::tm localFields(Date date) {
    const std::time_t t = toTimeT(date.unixTime());
    std::tm fields{};
    localtime_r(&t, &fields);
    return fields;
}

// The offset from UTC in effect at `t`, in seconds east; absent for a year the fields cannot
// hold.
std::optional<long> offsetAt(std::time_t t) {
    std::tm fields{};
    if (localtime_r(&t, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields.tm_gmtoff;
}

// The first instant from `from` to `to` whose offset is not `before`: where a gap in the local
// time ends. `from` has that offset; `to` does not.
std::time_t gapEnd(std::time_t from, std::time_t to, long before) {
    while (to - from > 1) {
        const std::time_t middle = from + (to - from) / 2;
        if (offsetAt(middle) == before) {
            from = middle;
        } else {
            to = middle;
        }
    }
    return to;
}

}  // namespace

LocalTime Calendar::components(Date date) const {
    const std::tm fields = localFields(date);
    return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                     fields.tm_min,         fields.tm_sec,     fields.tm_wday};
}

// From the offsets in effect a day either side, not by `mktime`, whose pick between the two
// instants of a repeated time follows the offset of its previous call.
std::optional<Date> Calendar::date(const LocalTime& fields) const {
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_sec = fields.second;
    errno = 0;
    // The fields read as UTC, carried over: the local time as seconds.
    const std::time_t wall = ::timegm(&tm);
    if (wall == static_cast<std::time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    const auto before = offsetAt(wall - secondsPerDay);
    const auto after = offsetAt(wall + secondsPerDay);
    if (!before || !after) {
        return std::nullopt;
    }
    std::optional<std::time_t> first;
    for (const long offset : {*before, *after}) {
        const std::time_t t = wall - offset;
        if (offsetAt(t) == offset && (!first || t < *first)) {
            first = t;
        }
    }
    if (!first) {
        const std::time_t early = std::min(wall - *before, wall - *after);
        const std::time_t late = std::max(wall - *before, wall - *after);
        first = gapEnd(early, late, offsetAt(early).value_or(*before));
    }
    return Date::fromUnixTime(static_cast<double>(*first));
}

Date Calendar::startOfDay(Date date) const {
    LocalTime fields = components(date);
    fields.hour = 0;
    fields.minute = 0;
    fields.second = 0;
    return this->date(fields).value_or(date);
}

Date Calendar::nextMidnight(Date date) const {
    // From the date's own fields, not from the start of its day: where that day began at 01:00
    // (its midnight skipped), a day after that start would still be an hour past midnight.
    LocalTime fields = components(date);
    fields.day += 1;
    fields.hour = 0;
    fields.minute = 0;
    fields.second = 0;
    return this->date(fields).value_or(startOfDay(date).adding(86400.0));
}

Date Calendar::addingDays(Date date, int days) const {
    LocalTime fields = components(date);
    fields.day += days;
    const double fraction = date.unixTime() - std::floor(date.unixTime());
    const auto moved = this->date(fields);
    return moved ? moved->adding(fraction) : date.adding(86400.0 * days);
}

std::string Calendar::dayKey(Date date) const {
    const LocalTime fields = components(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
    return text;
}

std::string Calendar::timeOfDay(Date date) const {
    const LocalTime fields = components(date);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", fields.hour, fields.minute);
    return text;
}

}  // namespace tollward

#include "TollwardCore/Foundation/Calendar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

namespace tollward {

namespace {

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

}  // namespace

LocalTime Calendar::components(Date date) const {
    const std::tm fields = localFields(date);
    return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                     fields.tm_min,         fields.tm_sec,     fields.tm_wday};
}

std::optional<Date> Calendar::date(const LocalTime& fields) const {
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_sec = fields.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return Date::fromUnixTime(static_cast<double>(t));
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

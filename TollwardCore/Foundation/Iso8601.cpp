/*
 * Converts between Date and the fixed UTC text form with no calendar library. format floors the
 * Unix time to whole seconds, splits it into days and a second of the day, and turns the days into
 * a civil date with civilFromDays. parse checks the fixed field positions, reads each field with
 * digitsAt, validates the ranges and the zone, and goes the other way with daysFromCivil. Both
 * directions share one proleptic Gregorian day count whose day 0 is 1970-01-01, so they invert
 * each other for whole-second dates.
 */
#include "TollwardCore/Foundation/Iso8601.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tollward::Iso8601 {
namespace {

constexpr std::int64_t secondsPerDay = 86400;
// The whole seconds a 64-bit count holds, as doubles (2^63 itself is one beyond).
constexpr double earliestUnixTime = -9223372036854775808.0;
// Compared with >= so that the cast to std::int64_t after the check never sees a value that
// overflows.
constexpr double beyondLatestUnixTime = 9223372036854775808.0;

struct CivilDay {
    std::int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) noexcept {
    // Counts the year from March so that February, with its leap day, is the last month. For
    // example 1970-01-01 becomes year 1969, era 4, day 306 of the shifted year and day 135080 of
    // the era, which sums to 719468 and gives 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

constexpr CivilDay civilFromDays(std::int64_t days) noexcept {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool isLeapYear(std::int64_t year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(std::int64_t year, int month) noexcept {
    constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The ASCII digits at [position, position + count) as a number, or -1.
int digitsAt(std::string_view text, std::size_t position, std::size_t count) noexcept {
    int value = 0;
    // The caller must keep position + count within the text; parse checks the length first and
    // zoneOffset checks for a size of 6.
    for (std::size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The offset east of UTC in seconds for "Z", "+hh:mm" or "-hh:mm", or absent.
std::optional<std::int64_t> zoneOffset(std::string_view zone) noexcept {
    if (zone == "Z") {
        return 0;
    }
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return std::nullopt;
    }
    const int hours = digitsAt(zone, 1, 2);
    const int minutes = digitsAt(zone, 4, 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
        return std::nullopt;
    }
    // Subtracted from the local time in parse, so "+02:00" turns 09:30 local into 07:30 UTC.
    const std::int64_t offset = hours * 3600 + minutes * 60;
    return zone[0] == '+' ? offset : -offset;
}

// Years of more than four digits and years before 0000 carry their sign, as in ISO 8601's
// expanded form.
const char* yearSign(std::int64_t year) noexcept {
    if (year < 0) {
        return "-";
    }
    return year > 9999 ? "+" : "";
}

}  // namespace

std::optional<std::string> format(Date date) {
    // Flooring rather than truncating keeps negative times on the earlier second: -0.5 becomes -1
    // and formats as 1969-12-31T23:59:59Z.
    const double unixTime = std::floor(date.unixTime());
    if (!std::isfinite(unixTime) || unixTime < earliestUnixTime ||
        unixTime >= beyondLatestUnixTime) {
        return std::nullopt;
    }
    const auto seconds = static_cast<std::int64_t>(unixTime);
    // Floored division, in steps that stay within 64 bits at both ends.
    const std::int64_t remainder = seconds % secondsPerDay;
    // For -1 seconds the remainder is -1, days is -1 and secondOfDay is 86399, which civilFromDays
    // makes 1969-12-31 at 23:59:59.
    const std::int64_t days = seconds / secondsPerDay - (remainder < 0 ? 1 : 0);
    const std::int64_t secondOfDay = remainder < 0 ? remainder + secondsPerDay : remainder;
    const CivilDay civil = civilFromDays(days);
    // A year from 64-bit seconds has at most 12 digits, so the sign, the year and the 16 other
    // characters fit well within 48.
    std::array<char, 48> text{};
    const int length = std::snprintf(
        text.data(), text.size(), "%s%04lld-%02d-%02dT%02lld:%02lld:%02lldZ", yearSign(civil.year),
        static_cast<long long>(civil.year < 0 ? -civil.year : civil.year), civil.month, civil.day,
        static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
        static_cast<long long>(secondOfDay % 60));
    return std::string(text.data(), static_cast<std::size_t>(length));
}

std::optional<Date> parse(std::string_view text) {
    // "yyyy-mm-ddThh:mm:ss" is 19 characters, followed by the zone.
    constexpr std::size_t dateTimeLength = 19;
    // The order of the checks matters: the length check comes first and guards every index used
    // after it.
    if (text.size() < dateTimeLength + 1 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // The zone is everything after the seconds. zoneOffset accepts only "Z" or exactly six
    // characters, so any trailing text fails.
    const auto offset = zoneOffset(text.substr(dateTimeLength));
    // The month is range-checked before daysInMonth uses it to index its table.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        !offset) {
        return std::nullopt;
    }
    const std::int64_t unixSeconds = daysFromCivil(year, month, day) * secondsPerDay + hour * 3600 +
                                     minute * 60 + second - *offset;
    // A four-digit year keeps the seconds far inside 64 bits, so this arithmetic cannot overflow.
    return Date::fromUnixTime(static_cast<double>(unixSeconds));
}

}  // namespace tollward::Iso8601

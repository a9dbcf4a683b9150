/*
 * Checks three things. Iso8601::format writes a Date as whole-second UTC text and returns nothing
 * for values it cannot write. Iso8601::parse accepts only the complete form with a Z or ±hh:mm
 * offset and rejects every other shape. Writing then reading a time gives back the same Unix time.
 * Every table case runs under SCOPED_TRACE so a failure names its input.
 */
#include "TollwardCore/Foundation/Iso8601.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

// Seconds are cut, not rounded: 1714555800.999 prints the same :00 as 1714555800.0. Years 0000 to
// 9999 print as four bare digits, and years outside that range get a sign. Inputs of 1e19, NaN and
// infinity yield nullopt, while ±1e17 still produce text.
TEST(Iso8601Tests, FormatsWholeSecondsInUtc) {
    const struct {
        double unixTime;
        std::optional<std::string> text;
    } cases[] = {
        {Date::unixOffset, "2001-01-01T00:00:00Z"},
        {1714555800.0, "2024-05-01T09:30:00Z"},
        {1714555800.999, "2024-05-01T09:30:00Z"},
        {1709164800.0, "2024-02-29T00:00:00Z"},
        // Fractions before 1970 still round towards the earlier second.
        {-0.5, "1969-12-31T23:59:59Z"},
        {-62167219200.0, "0000-01-01T00:00:00Z"},
        {253402300799.0, "9999-12-31T23:59:59Z"},
        // Beyond four digits the year carries its sign.
        {253402300800.0, "+10000-01-01T00:00:00Z"},
        {-62167219201.0, "-0001-12-31T23:59:59Z"},
        {-62198755200.0, "-0001-01-01T00:00:00Z"},
        {1e17, "+3168875820-09-06T09:46:40Z"},
        {-1e17, "-3168871881-04-27T14:13:20Z"},
        {1e19, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixTime);
        EXPECT_EQ(Iso8601::format(Date::fromUnixTime(c.unixTime)), c.text);
    }
}

// An offset is taken off to reach UTC: 11:30+02:00 and 04:00-05:30 both come to 09:30Z, which is
// 1714555800. Impossible days, 24 or 60 in a field, a +24:00 offset, a colonless offset,
// fractions, lowercase, spaces, trailing text and a bare date are all rejected.
TEST(Iso8601Tests, ReadsOnlyTheFullInternetForm) {
    const struct {
        const char* text;
        std::optional<double> unixTime;
    } cases[] = {
        {"2024-05-01T09:30:00Z", 1714555800.0},
        {"2024-05-01T11:30:00+02:00", 1714555800.0},
        {"2024-05-01T04:00:00-05:30", 1714555800.0},
        {"2024-02-29T00:00:00Z", 1709164800.0},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-04-31T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T09:60:00Z", std::nullopt},
        {"2024-05-01T09:30:60Z", std::nullopt},
        {"2024-05-01T09:30:00+24:00", std::nullopt},
        {"2024-05-01T09:30:00+0200", std::nullopt},
        {"2024-05-01T09:30:00.5Z", std::nullopt},
        {"2024-05-01T09:30:00", std::nullopt},
        {"2024-05-01t09:30:00z", std::nullopt},
        {"2024-05-01 09:30:00Z", std::nullopt},
        {" 2024-05-01T09:30:00Z", std::nullopt},
        {"2024-05-01T09:30:00Z Safari", std::nullopt},
        {"2024-05-01", std::nullopt},
        // Fullwidth digits are digits to Unicode, not to a date.
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-05-01T09:30:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = Iso8601::parse(c.text);
        // ASSERT ends the case when only one side has a value, so *c.unixTime below is read only
        // when both exist.
        ASSERT_EQ(date.has_value(), c.unixTime.has_value());
        if (date) {
            EXPECT_EQ(date->unixTime(), *c.unixTime);
        }
    }
}

// The inputs cover the first second of year 0000, one second before 1970, 1970 itself and the last
// second of 9999, so the round trip is tested at both ends of the four-digit range.
TEST(Iso8601Tests, WhatIsWrittenReadsBack) {
    for (const double unixTime : {-62167219200.0, -1.0, 0.0, 951782400.0, 253402300799.0}) {
        const auto text = Iso8601::format(Date::fromUnixTime(unixTime));
        ASSERT_TRUE(text.has_value());
        const auto date = Iso8601::parse(*text);
        ASSERT_TRUE(date.has_value()) << *text;
        EXPECT_EQ(date->unixTime(), unixTime) << *text;
    }
}

}  // namespace
}  // namespace tollward

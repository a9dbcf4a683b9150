#pragma once

namespace tollward {

// Broken-down local calendar fields; month is 1...12, weekday 0 (Sunday)...6.
struct LocalTime {
    int year = 2001;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 1;

    bool operator==(const LocalTime&) const = default;
};

}  // namespace tollward

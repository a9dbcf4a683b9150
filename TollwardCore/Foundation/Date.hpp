#pragma once

#include <compare>
#include <optional>

namespace tollward {

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form every state file stores.
class Date {
public:
    static constexpr double unixOffset = 978307200.0;

    constexpr Date() noexcept = default;
    constexpr explicit Date(double secondsSince2001) noexcept : seconds_(secondsSince2001) {}

    [[nodiscard]] static constexpr Date fromUnixTime(double unixSeconds) noexcept {
        return Date(unixSeconds - unixOffset);
    }

    [[nodiscard]] constexpr double secondsSince2001() const noexcept { return seconds_; }
    [[nodiscard]] constexpr double unixTime() const noexcept { return seconds_ + unixOffset; }

    // Seconds from `earlier` to this date; negative when `earlier` lies after it.
    [[nodiscard]] constexpr double secondsSince(Date earlier) const noexcept {
        return seconds_ - earlier.seconds_;
    }
    [[nodiscard]] constexpr Date adding(double seconds) const noexcept {
        return Date(seconds_ + seconds);
    }

    constexpr auto operator<=>(const Date&) const noexcept = default;

private:
    double seconds_ = 0.0;
};

// The later of the latest time kept so far and `at`: `at` when none is kept yet, the kept one
// when `at` is not later (also when it is not a number).
[[nodiscard]] constexpr std::optional<Date> later(std::optional<Date> kept, Date at) noexcept {
    return !kept || *kept < at ? std::optional(at) : kept;
}

// Whether `a` comes before `b` in time, a time that is not a number after every other: an order
// a sort can rely on.
[[nodiscard]] constexpr bool sortsBefore(Date a, Date b) noexcept {
    return a < b || (a == a && !(b == b));
}

}  // namespace tollward

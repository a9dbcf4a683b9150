/*
 * Checks the usage row's snooze marker and, against the threshold, its bar fraction, bar tint and
 * red-figure flag.
 */
#include "TollwardUI/MenuBar/UsageRowModel.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tollward {
namespace {

TEST(UsageRowModelTests, TheSnoozeCountsDownInWholeMinutesAndEndsWithoutAMarker) {
    const Date now = Date::fromUnixTime(1710504000.0);
    struct Case {
        std::optional<double> secondsLeft;
        std::optional<std::string> marker;
    };
    // Minutes round down, so 90 s shows 1m and 30 s shows 0m; a snooze ending at or before now
    // gives no marker.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {90, "zzz 1m"},
        {30, "zzz 0m"},
        {900, "zzz 15m"},
        {0, std::nullopt},
        {-120, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto until = c.secondsLeft ? std::optional(now.adding(*c.secondsLeft)) : std::nullopt;
        EXPECT_EQ(UsageRowModel::snoozeMarker(until, now), c.marker) << c.secondsLeft.value_or(-1);
    }
}

TEST(UsageRowModelTests, TheBarAndTheByteFigureAgainstTheThreshold) {
    using Style::Colour;
    struct Case {
        std::uint64_t bytes;
        std::uint64_t threshold;
        double value;
        Colour tint;
        bool red;
    };
    // From the table: a zero threshold gives an empty green bar; below half is green, half is
    // yellow, and 85% and 99% are red; the bar stops at 1.0, and the figure turns red only at or
    // above the threshold.
    const std::vector<Case> cases{
        {500, 0, 0.0, Colour::green, false},   {49, 100, 0.49, Colour::green, false},
        {50, 100, 0.5, Colour::yellow, false}, {85, 100, 0.85, Colour::red, false},
        {99, 100, 0.99, Colour::red, false},   {100, 100, 1.0, Colour::red, true},
        {300, 100, 1.0, Colour::red, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsageRowModel::bar(c.bytes, c.threshold), (UsageRowModel::Bar{c.value, c.tint}))
            << c.bytes << " of " << c.threshold;
        EXPECT_EQ(UsageRowModel::isOverThreshold(c.bytes, c.threshold), c.red)
            << c.bytes << " of " << c.threshold;
    }
}

}  // namespace
}  // namespace tollward

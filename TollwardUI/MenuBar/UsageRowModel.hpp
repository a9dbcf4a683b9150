#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardUI/Kit/Style.hpp"

// How one row of the usage list looks, decided without any widget.
namespace tollward::UsageRowModel {

inline constexpr std::string_view chronicMarker = "\U0001F40C";
inline constexpr std::string_view chronicHelp =
    "Slow but steady \u2014 high usage over the long window";
inline constexpr std::string_view unknownApp =
    "Not in the knowledge pack yet \u2014 see Details for its activity.";
inline constexpr std::string_view detailsButton = "Details\u2026";

// "zzz <m>m" with the whole minutes left; absent without a snooze and once it has ended (a
// snooze stays in the engine's map until the next tick drops it).
[[nodiscard]] std::optional<std::string> snoozeMarker(const std::optional<Date>& snoozedUntil,
                                                      Date now);

struct Bar {
    double value = 0.0;  // 0...1
    Style::Colour tint = Style::Colour::green;

    bool operator==(const Bar&) const = default;
};

// The share of the threshold (empty and green without one): green below half, yellow from
// half, red from 0.85.
[[nodiscard]] Bar bar(std::uint64_t bytes, std::uint64_t threshold) noexcept;
// The byte figure turns red once the app has reached the threshold.
[[nodiscard]] bool isOverThreshold(std::uint64_t bytes, std::uint64_t threshold) noexcept;

// What the main line's button does, for screen readers: "Collapse <app>" or "Explain <app>".
[[nodiscard]] std::string toggleName(std::string_view app, bool isExpanded);
[[nodiscard]] std::string detailsName(std::string_view app);

}  // namespace tollward::UsageRowModel

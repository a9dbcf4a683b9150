#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// Which byte counters of a connection the ledger counts. Stored in the settings by raw value.
enum class CountDirection { both, incoming, outgoing };

inline constexpr std::array<CountDirection, 3> allCountDirections{
    CountDirection::both, CountDirection::incoming, CountDirection::outgoing};

// "both", "incoming" or "outgoing".
[[nodiscard]] std::string_view rawValue(CountDirection direction) noexcept;
// The exact, case-sensitive raw value, or absent.
[[nodiscard]] std::optional<CountDirection> countDirectionFromRawValue(
    std::string_view raw) noexcept;

}  // namespace tollward

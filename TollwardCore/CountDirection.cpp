/*
 * Maps each count direction to its stored text and back. The reverse lookup scans
 * allCountDirections with an exact, case-sensitive comparison.
 */
#include "TollwardCore/CountDirection.hpp"

namespace tollward {

std::string_view rawValue(CountDirection direction) noexcept {
    switch (direction) {
        case CountDirection::both:
            return "both";
        case CountDirection::incoming:
            return "incoming";
        case CountDirection::outgoing:
            return "outgoing";
    }
    // Reached only for a value outside the three enumerators; such a value is written as both.
    return "both";
}

std::optional<CountDirection> countDirectionFromRawValue(std::string_view raw) noexcept {
    for (const auto direction : allCountDirections) {
        if (rawValue(direction) == raw) {
            return direction;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

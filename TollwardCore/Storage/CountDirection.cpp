/*
 * Maps each CountDirection to the text it is stored under and back, through one table shared by
 * both directions of the lookup.
 */
#include "TollwardCore/Storage/CountDirection.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<CountDirection, 3> countDirectionRawValues{{
    {CountDirection::both, "both"},
    {CountDirection::incoming, "incoming"},
    {CountDirection::outgoing, "outgoing"},
}};
// The build stops unless isCompleteRawValueTable accepts this table against allCountDirections.
static_assert(isCompleteRawValueTable(countDirectionRawValues, allCountDirections));

}  // namespace

std::string_view rawValue(CountDirection direction) noexcept {
    return rawValueIn(countDirectionRawValues, direction);
}

std::optional<CountDirection> countDirectionFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(countDirectionRawValues, raw);
}

}  // namespace tollward

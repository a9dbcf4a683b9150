/*
 * Maps each RedactedString shape to the text it is stored as and back, through one table that is
 * checked at compile time against allShapes.
 */
#include "TollwardCore/Diagnostics/RedactedString.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {
namespace {

constexpr RawValueTable<RedactedString::Shape, 4> shapeRawValues{{
    {RedactedString::Shape::uuid, "uuid"},
    {RedactedString::Shape::timestamp, "timestamp"},
    {RedactedString::Shape::path, "path"},
    {RedactedString::Shape::other, "other"},
}};
// The build stops here whenever isCompleteRawValueTable rejects this table for the shapes listed
// in allShapes.
static_assert(isCompleteRawValueTable(shapeRawValues, RedactedString::allShapes));

}  // namespace

std::string_view RedactedString::rawValue(Shape shape) noexcept {
    return rawValueIn(shapeRawValues, shape);
}

std::optional<RedactedString::Shape> RedactedString::shapeFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(shapeRawValues, raw);
}

}  // namespace tollward

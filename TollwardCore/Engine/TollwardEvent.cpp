/*
 * Turns event kinds into their stored text and back through one table, stamps each new event with
 * a generated id, and joins app names for messages.
 */
#include "TollwardCore/Engine/TollwardEvent.hpp"

#include <utility>

#include "TollwardCore/Foundation/RawValueTable.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<TollwardEvent::Kind, 3> kindRawValues{{
    {TollwardEvent::Kind::info, "info"},
    {TollwardEvent::Kind::warning, "warning"},
    {TollwardEvent::Kind::enforced, "enforced"},
}};
// Fails the build if any kind in allKinds has no text in the table.
static_assert(isCompleteRawValueTable(kindRawValues, TollwardEvent::allKinds));

}  // namespace

std::string_view TollwardEvent::rawValue(Kind kind) noexcept {
    return rawValueIn(kindRawValues, kind);
}

std::optional<TollwardEvent::Kind> TollwardEvent::kindFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(kindRawValues, raw);
}

TollwardEvent::TollwardEvent(Date time, Kind eventKind, std::string text)
    : id(Uuid::generate()), at(time), kind(eventKind), message(std::move(text)) {}

std::string TollwardEvent::listed(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        // A separator goes before every name but the first: {"a", "b"} gives "a, b", and an empty
        // list gives an empty string.
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace tollward

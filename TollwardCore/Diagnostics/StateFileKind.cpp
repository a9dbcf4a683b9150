/*
 * Maps each StateFileKind to the text it is written as and back, through one table that is checked
 * at compile time against allStateFileKinds.
 */
#include "TollwardCore/Diagnostics/StateFileKind.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {
namespace {

constexpr RawValueTable<StateFileKind, 5> stateFileKindRawValues{{
    {StateFileKind::known, "known"},
    {StateFileKind::profileBudget, "profileBudget"},
    {StateFileKind::temporary, "temporary"},
    {StateFileKind::log, "log"},
    {StateFileKind::unknown, "unknown"},
}};
// The build stops here whenever isCompleteRawValueTable rejects this table for allStateFileKinds.
static_assert(isCompleteRawValueTable(stateFileKindRawValues, allStateFileKinds));

}  // namespace

std::string_view rawValue(StateFileKind kind) noexcept {
    return rawValueIn(stateFileKindRawValues, kind);
}

std::optional<StateFileKind> stateFileKindFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(stateFileKindRawValues, raw);
}

}  // namespace tollward

/*
 * Keeps the action levels' raw values in one compile-time table, used for both writing and
 * reading, and keeps their user-facing labels in a switch. rank exposes declaration order as a
 * number.
 */
#include "TollwardCore/Storage/ActionLevel.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<ActionLevel, 4> actionLevelRawValues{{
    {ActionLevel::highlight, "highlight"},
    {ActionLevel::notify, "notify"},
    {ActionLevel::ask, "ask"},
    {ActionLevel::enforce, "enforce"},
}};
// Checked at compile time against allActionLevels, so a new level without a raw value stops the
// build instead of failing when it runs.
static_assert(isCompleteRawValueTable(actionLevelRawValues, allActionLevels));

}  // namespace

int rank(ActionLevel level) noexcept {
    // The enum has no explicit values, so this gives highlight 0, notify 1, ask 2 and enforce 3.
    return static_cast<int>(level);
}

std::string_view rawValue(ActionLevel level) noexcept {
    return rawValueIn(actionLevelRawValues, level);
}

std::string_view label(ActionLevel level) noexcept {
    switch (level) {
        case ActionLevel::highlight:
            return "Highlight only";
        case ActionLevel::notify:
            return "Notify me";
        case ActionLevel::ask:
            return "Ask me";
        case ActionLevel::enforce:
            return "Step in automatically";
    }
    // Reached only for a value outside the four cases.
    return "Notify me";
}

std::optional<ActionLevel> actionLevelFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(actionLevelRawValues, raw);
}

}  // namespace tollward

/*
 * Maps each ActionLevel to its rank, raw text and label, and parses raw text back by searching
 * allActionLevels.
 */
#include "TollwardCore/ActionLevel.hpp"

namespace tollward {

int rank(ActionLevel level) noexcept {
    // The rank is the enumerator's underlying value.
    return static_cast<int>(level);
}

std::string_view rawValue(ActionLevel level) noexcept {
    switch (level) {
        case ActionLevel::highlight:
            return "highlight";
        case ActionLevel::notify:
            return "notify";
        case ActionLevel::ask:
            return "ask";
        case ActionLevel::enforce:
            return "enforce";
    }
    // A value outside the four named cases falls back to notify's text.
    return "notify";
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
    // As with rawValue, an unnamed value gets notify's label.
    return "Notify me";
}

std::optional<ActionLevel> actionLevelFromRawValue(std::string_view raw) noexcept {
    // Each level's raw text is compared exactly, so an unknown or differently cased string gives
    // nullopt.
    for (const ActionLevel level : allActionLevels) {
        if (rawValue(level) == raw) {
            return level;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

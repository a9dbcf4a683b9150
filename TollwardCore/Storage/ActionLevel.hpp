#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// How far the program goes when a usage rule is crossed. The cases are declared in rank order,
// so the built-in comparisons order them highlight < notify < ask < enforce.
enum class ActionLevel { highlight, notify, ask, enforce };

inline constexpr std::array<ActionLevel, 4> allActionLevels{
    ActionLevel::highlight, ActionLevel::notify, ActionLevel::ask, ActionLevel::enforce};

[[nodiscard]] int rank(ActionLevel level) noexcept;
[[nodiscard]] std::string_view rawValue(ActionLevel level) noexcept;
[[nodiscard]] std::string_view label(ActionLevel level) noexcept;
// Absent for any text other than the four raw values (compared case-sensitively).
[[nodiscard]] std::optional<ActionLevel> actionLevelFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// What a file in the state directory is, judged by its name.
enum class StateFileKind { known, profileBudget, temporary, log, unknown };

inline constexpr std::array<StateFileKind, 5> allStateFileKinds{
    StateFileKind::known, StateFileKind::profileBudget, StateFileKind::temporary,
    StateFileKind::log, StateFileKind::unknown};

[[nodiscard]] std::string_view rawValue(StateFileKind kind) noexcept;
// Absent for any text other than the raw values (compared case-sensitively).
[[nodiscard]] std::optional<StateFileKind> stateFileKindFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

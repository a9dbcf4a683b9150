#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// What a file in the state directory is, judged by its name; `symbolicLink` is any link,
// whatever its name, because the report never follows one.
enum class StateFileKind { known, profileBudget, temporary, log, unknown, symbolicLink };

inline constexpr std::array<StateFileKind, 6> allStateFileKinds{
    StateFileKind::known, StateFileKind::profileBudget, StateFileKind::temporary,
    StateFileKind::log,   StateFileKind::unknown,       StateFileKind::symbolicLink};

[[nodiscard]] std::string_view rawValue(StateFileKind kind) noexcept;
// Absent for any text other than the raw values (compared case-sensitively).
[[nodiscard]] std::optional<StateFileKind> stateFileKindFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

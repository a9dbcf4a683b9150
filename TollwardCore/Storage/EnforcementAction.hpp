#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// How the program steps in on an app: only warn, pause it (SIGSTOP), ask it to quit (SIGTERM)
// or force it to quit (SIGKILL).
enum class EnforcementAction { warn, suspend, terminate, kill };

inline constexpr std::array<EnforcementAction, 4> allEnforcementActions{
    EnforcementAction::warn, EnforcementAction::suspend, EnforcementAction::terminate,
    EnforcementAction::kill};

[[nodiscard]] std::string_view rawValue(EnforcementAction action) noexcept;
[[nodiscard]] std::string_view label(EnforcementAction action) noexcept;
// The signal `Enforcer::apply` sends, or nothing for `warn`.
[[nodiscard]] std::optional<int> signalNumber(EnforcementAction action) noexcept;
// Absent for any text other than the four raw values (compared case-sensitively).
[[nodiscard]] std::optional<EnforcementAction> enforcementActionFromRawValue(
    std::string_view raw) noexcept;

}  // namespace tollward

#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "TollwardCore/Storage/EnforcementAction.hpp"

namespace tollward {

// The edition a build is: the full one, or the store edition that may only warn.
enum class AppEdition { pro, appStore };

inline constexpr std::array<AppEdition, 2> allAppEditions{AppEdition::pro, AppEdition::appStore};

namespace AppEditions {

// The edition of this build, fixed when the program is built.
inline constexpr AppEdition current = AppEdition::pro;

[[nodiscard]] std::string_view rawValue(AppEdition edition) noexcept;
// Absent for any text other than "pro" and "appStore" (compared case-sensitively).
[[nodiscard]] std::optional<AppEdition> fromRawValue(std::string_view raw) noexcept;

// "Tollward Pro" or "Tollward".
[[nodiscard]] std::string_view displayName(AppEdition edition) noexcept;
[[nodiscard]] bool allowsEnforcement(AppEdition edition) noexcept;
[[nodiscard]] bool allowsSystemCommands(AppEdition edition) noexcept;
// The actions the rules tab offers for stepping in, in menu order.
[[nodiscard]] std::span<const EnforcementAction> availableActions(AppEdition edition) noexcept;

}  // namespace AppEditions

}  // namespace tollward

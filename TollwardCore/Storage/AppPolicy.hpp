#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// What the user chose for one app: never limit it, follow the rules, or always block it while
// on the hotspot. Declared in picker order.
enum class AppPolicy { never, global, always };

inline constexpr std::array<AppPolicy, 3> allAppPolicies{AppPolicy::never, AppPolicy::global,
                                                         AppPolicy::always};

[[nodiscard]] std::string_view rawValue(AppPolicy policy) noexcept;
[[nodiscard]] std::string_view label(AppPolicy policy) noexcept;
[[nodiscard]] std::string_view shortLabel(AppPolicy policy) noexcept;
// Absent for any text other than the three raw values (compared case-sensitively).
[[nodiscard]] std::optional<AppPolicy> appPolicyFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// The kind of use a plan is mainly for; selects the fractions of the daily budget that default
// rules get. Declared in picker order.
enum class UsageProfile { light, developer, heavy };

inline constexpr std::array<UsageProfile, 3> allUsageProfiles{
    UsageProfile::light, UsageProfile::developer, UsageProfile::heavy};

[[nodiscard]] std::string_view rawValue(UsageProfile profile) noexcept;
[[nodiscard]] std::string_view label(UsageProfile profile) noexcept;
// Absent for any text other than the three raw values (compared case-sensitively).
[[nodiscard]] std::optional<UsageProfile> usageProfileFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

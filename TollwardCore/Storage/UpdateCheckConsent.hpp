#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// The user's answer to an optional network feature: the daily update check and the online
// lookup each keep one. Nothing goes over the network until it is granted.
enum class UpdateCheckConsent { unasked, granted, denied };

inline constexpr std::array<UpdateCheckConsent, 3> allUpdateCheckConsents{
    UpdateCheckConsent::unasked, UpdateCheckConsent::granted, UpdateCheckConsent::denied};

// The stored strings "unasked", "granted" and "denied".
[[nodiscard]] std::string_view rawValue(UpdateCheckConsent consent) noexcept;
// Absent for any text other than the three raw values (compared case-sensitively).
[[nodiscard]] std::optional<UpdateCheckConsent> updateCheckConsentFromRawValue(
    std::string_view raw) noexcept;

}  // namespace tollward

/*
 * Keeps the app policies' raw values in one compile-time table used in both directions. The long
 * and short labels for display are kept in separate switches.
 */
#include "TollwardCore/Storage/AppPolicy.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<AppPolicy, 3> appPolicyRawValues{{
    {AppPolicy::never, "never"},
    {AppPolicy::global, "global"},
    {AppPolicy::always, "always"},
}};
// A compile-time check against allAppPolicies, so a new policy cannot go without a raw value.
static_assert(isCompleteRawValueTable(appPolicyRawValues, allAppPolicies));

}  // namespace

std::string_view rawValue(AppPolicy policy) noexcept {
    return rawValueIn(appPolicyRawValues, policy);
}

std::string_view label(AppPolicy policy) noexcept {
    switch (policy) {
        case AppPolicy::never:
            return "Never limit";
        case AppPolicy::global:
            return "Use global rules";
        case AppPolicy::always:
            return "Always block on hotspot";
    }
    // Reached only for a value outside the three cases, which then reads as following the global
    // rules.
    return "Use global rules";
}

std::string_view shortLabel(AppPolicy policy) noexcept {
    switch (policy) {
        case AppPolicy::never:
            return "Never";
        case AppPolicy::global:
            return "Global";
        case AppPolicy::always:
            return "Block";
    }
    // Same fallback as label, so both labels agree on an unknown value.
    return "Global";
}

std::optional<AppPolicy> appPolicyFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(appPolicyRawValues, raw);
}

}  // namespace tollward

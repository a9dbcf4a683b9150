/*
 * Maps each app policy to its stored text, its full and short display labels, and back from stored
 * text. The reverse lookup scans allAppPolicies through rawValue, so both directions use the same
 * texts.
 */
#include "TollwardCore/AppPolicy.hpp"

namespace tollward {

std::string_view rawValue(AppPolicy policy) noexcept {
    switch (policy) {
        case AppPolicy::never:
            return "never";
        case AppPolicy::global:
            return "global";
        case AppPolicy::always:
            return "always";
    }
    // Reached only for a value outside the three enumerators, such as one cast from an integer;
    // such a value reads as the global policy.
    return "global";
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
    return "Global";
}

// The match is exact and case-sensitive: "Never" or an empty text gives nullopt, not the global
// fallback used by the label functions.
std::optional<AppPolicy> appPolicyFromRawValue(std::string_view raw) noexcept {
    for (const AppPolicy policy : allAppPolicies) {
        if (rawValue(policy) == raw) {
            return policy;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

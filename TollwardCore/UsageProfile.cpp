/*
 * Maps each usage profile to its stored raw text and its on-screen label, and maps raw text back
 * to a profile. The switches cover every enumerator, so the returns after them, both giving the
 * developer wording, apply only to a value outside the enum.
 */
#include "TollwardCore/UsageProfile.hpp"

namespace tollward {

std::string_view rawValue(UsageProfile profile) noexcept {
    switch (profile) {
        case UsageProfile::light:
            return "light";
        case UsageProfile::developer:
            return "developer";
        case UsageProfile::heavy:
            return "heavy";
    }
    return "developer";
}

std::string_view label(UsageProfile profile) noexcept {
    switch (profile) {
        case UsageProfile::light:
            return "Light — mail, docs, browsing";
        case UsageProfile::developer:
            return "Development — code, dependencies, builds";
        case UsageProfile::heavy:
            return "Heavy — video calls, streaming";
    }
    return "Development — code, dependencies, builds";
}

// Walks allUsageProfiles and compares each raw value exactly, so matching is case-sensitive; any
// other text, including an empty one, gives nullopt.
std::optional<UsageProfile> usageProfileFromRawValue(std::string_view raw) noexcept {
    for (const UsageProfile profile : allUsageProfiles) {
        if (rawValue(profile) == raw) {
            return profile;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

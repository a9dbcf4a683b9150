/*
 * Converts usage profiles to their stored strings and back through one table, checked at compile
 * time against allUsageProfiles. Each profile also gets a display label through a switch.
 */
#include "TollwardCore/Storage/UsageProfile.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<UsageProfile, 3> usageProfileRawValues{{
    {UsageProfile::light, "light"},
    {UsageProfile::developer, "developer"},
    {UsageProfile::heavy, "heavy"},
}};
static_assert(isCompleteRawValueTable(usageProfileRawValues, allUsageProfiles));

}  // namespace

std::string_view rawValue(UsageProfile profile) noexcept {
    return rawValueIn(usageProfileRawValues, profile);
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
    // Reached only by a value outside the three enumerators, such as one cast from an integer. It
    // gets the developer label, the kind the default profile uses.
    return "Development — code, dependencies, builds";
}

std::optional<UsageProfile> usageProfileFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(usageProfileRawValues, raw);
}

}  // namespace tollward

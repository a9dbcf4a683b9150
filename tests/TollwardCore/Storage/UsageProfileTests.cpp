/*
 * Checks that `allUsageProfiles` lists the profiles in picker order, and that each profile has its
 * raw value and label. Also checks that the raw value reads back, with parsing being
 * case-sensitive.
 */
#include "TollwardCore/Storage/UsageProfile.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(UsageProfileTests, RawValuesAndLabelsInPickerOrder) {
    struct Case {
        UsageProfile profile;
        const char* raw;
        const char* label;
    };
    const Case cases[] = {
        {UsageProfile::light, "light", "Light — mail, docs, browsing"},
        {UsageProfile::developer, "developer", "Development — code, dependencies, builds"},
        {UsageProfile::heavy, "heavy", "Heavy — video calls, streaming"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The position in `cases` is matched against the position in `allUsageProfiles`, which
        // fixes the picker order.
        EXPECT_EQ(allUsageProfiles[i], cases[i].profile);
        EXPECT_EQ(rawValue(cases[i].profile), cases[i].raw);
        EXPECT_EQ(label(cases[i].profile), cases[i].label);
        EXPECT_EQ(usageProfileFromRawValue(cases[i].raw), cases[i].profile);
    }
    // Only the exact lower-case raw value is accepted.
    EXPECT_FALSE(usageProfileFromRawValue("Heavy").has_value());
}

}  // namespace
}  // namespace tollward

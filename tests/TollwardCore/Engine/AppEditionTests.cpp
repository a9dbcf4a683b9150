/*
 * Pins down the two editions: their order in allAppEditions, the edition this build runs as,
 * display names, the enforcement actions each offers, and the exact-case string round trip used to
 * store an edition.
 */
#include "TollwardCore/Engine/AppEdition.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tollward {
namespace {

TEST(AppEditionTests, EachEditionWithWhatItOffers) {
    EXPECT_EQ(allAppEditions[0], AppEdition::pro);
    EXPECT_EQ(allAppEditions[1], AppEdition::appStore);
    EXPECT_EQ(AppEditions::current, AppEdition::pro);

    EXPECT_EQ(AppEditions::displayName(AppEdition::pro), "Tollward Pro");
    EXPECT_EQ(AppEditions::displayName(AppEdition::appStore), "Tollward");
    EXPECT_TRUE(AppEditions::allowsSystemCommands(AppEdition::pro));
    EXPECT_FALSE(AppEditions::allowsEnforcement(AppEdition::appStore));

    // availableActions returns a range, which is copied into vectors so that order and length
    // compare at once. The App Store edition keeps only warn, which agrees with allowsEnforcement
    // being false for it.
    const auto pro = AppEditions::availableActions(AppEdition::pro);
    EXPECT_EQ(std::vector(pro.begin(), pro.end()),
              (std::vector{EnforcementAction::warn, EnforcementAction::suspend,
                           EnforcementAction::terminate, EnforcementAction::kill}));
    const auto store = AppEditions::availableActions(AppEdition::appStore);
    EXPECT_EQ(std::vector(store.begin(), store.end()), std::vector{EnforcementAction::warn});
}

TEST(AppEditionTests, RawValuesCompareExactly) {
    EXPECT_EQ(AppEditions::fromRawValue("pro"), AppEdition::pro);
    EXPECT_EQ(AppEditions::fromRawValue("appStore"), AppEdition::appStore);
    // Parsing is case-sensitive: "Pro" and "appstore" differ from the stored raw values only in
    // case, yet both give nullopt.
    EXPECT_EQ(AppEditions::fromRawValue("Pro"), std::nullopt);
    EXPECT_EQ(AppEditions::fromRawValue("appstore"), std::nullopt);
    EXPECT_EQ(AppEditions::rawValue(AppEdition::appStore), "appStore");
}

}  // namespace
}  // namespace tollward

/*
 * Checks that ActionLevel values compare by rank and that allActionLevels lists them in rank order
 * starting at zero. It also checks that each level round-trips through its raw string and has a
 * fixed label. Raw parsing is exact: case must match, and empty text gives no level.
 */
#include "TollwardCore/Storage/ActionLevel.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(ActionLevelTests, LevelsOrderByRank) {
    EXPECT_LT(ActionLevel::ask, ActionLevel::enforce);
    EXPECT_GT(ActionLevel::notify, ActionLevel::highlight);
    EXPECT_LE(ActionLevel::ask, ActionLevel::ask);
    EXPECT_FALSE(ActionLevel::enforce < ActionLevel::ask);
    // Index i must hold the level of rank i, so the list runs in ascending order with no gaps.
    for (std::size_t i = 0; i < allActionLevels.size(); ++i) {
        EXPECT_EQ(rank(allActionLevels[i]), static_cast<int>(i));
    }
}

TEST(ActionLevelTests, RawValuesAndLabels) {
    struct Case {
        ActionLevel level;
        const char* raw;
        const char* label;
    };
    const Case cases[] = {
        {ActionLevel::highlight, "highlight", "Highlight only"},
        {ActionLevel::notify, "notify", "Notify me"},
        {ActionLevel::ask, "ask", "Ask me"},
        {ActionLevel::enforce, "enforce", "Step in automatically"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawValue(c.level), c.raw);
        EXPECT_EQ(label(c.level), c.label);
        EXPECT_EQ(actionLevelFromRawValue(c.raw), c.level);
    }
    // A capitalised raw value is rejected just like empty text.
    EXPECT_FALSE(actionLevelFromRawValue("Notify").has_value());
    EXPECT_FALSE(actionLevelFromRawValue("").has_value());
}

}  // namespace
}  // namespace tollward

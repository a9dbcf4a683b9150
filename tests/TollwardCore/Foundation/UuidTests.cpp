/*
 * Checks that each id from Uuid::generate passes isValid, is already in normalized (upper-case)
 * form and is unique across 1000 draws. It also checks that isValid rejects an unhyphenated form,
 * a non-hex digit and the empty string, while normalized raises lower case.
 */
#include "TollwardCore/Foundation/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tollward {
namespace {

TEST(UuidTests, GeneratedIdsAreUpperCaseVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = Uuid::generate();
        ASSERT_TRUE(Uuid::isValid(id)) << id;
        EXPECT_EQ(id, Uuid::normalized(id));
        EXPECT_EQ(id[14], '4');
        // Position 19 starts the fourth group, where a version-four id carries 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(UuidTests, Validation) {
    EXPECT_TRUE(Uuid::isValid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_FALSE(Uuid::isValid("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(Uuid::isValid("E621E1F8-C36C-495A-93FC-0C247A3E6E5G"));
    EXPECT_FALSE(Uuid::isValid(""));
    EXPECT_EQ(Uuid::normalized("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

}  // namespace
}  // namespace tollward

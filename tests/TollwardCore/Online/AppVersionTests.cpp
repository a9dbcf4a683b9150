/*
 * Checks AppVersion::parse, which trims Unicode white space at both ends and then accepts one to
 * four dot-separated runs of ASCII digits, each fitting a signed 64-bit value; anything else gives
 * nullopt. Comparison, equality and hashing act as if a version were padded with zeros to four
 * components. components() and dottedText() keep the count as written, without leading zeros.
 */
#include "TollwardCore/Online/AppVersion.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tollward {
namespace {

using Components = std::vector<std::int64_t>;

TEST(AppVersionTests, ParsesOnlyDottedDecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<Components> expected;
    };
    // "9223372036854775807" is INT64_MAX and parses, while one more overflows and is rejected.
    // Leading zeros do not count toward that limit, so the 25-digit "000…9" still yields 9.
    const Case cases[] = {
        {"1", Components{1}},
        {"1.2.3.4", Components{1, 2, 3, 4}},
        {"01.002", Components{1, 2}},
        {" 1.2 ", Components{1, 2}},
        {"\t\n1.2\r\n", Components{1, 2}},
        {"\u00a01.2\u3000", Components{1, 2}},  // no-break and ideographic spaces
        {"9223372036854775807", Components{INT64_MAX}},
        {"0000000000000000000000009", Components{9}},
        {"9223372036854775808", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.", std::nullopt},
        {".1", std::nullopt},
        {"1.2a", std::nullopt},
        {"-1.2", std::nullopt},
        {"+1.2", std::nullopt},
        {"v1.2", std::nullopt},
        {"1. 2", std::nullopt},
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {"\uff11.2", std::nullopt},       // full-width digit one
        {"\u0661.\u0662", std::nullopt},  // Arabic-Indic digits
        {"1.2\xff", std::nullopt},        // not UTF-8
    };
    for (const auto& c : cases) {
        const auto version = AppVersion::parse(c.text);
        if (c.expected) {
            ASSERT_TRUE(version.has_value()) << c.text;
            EXPECT_EQ(version->components(), *c.expected) << c.text;
        } else {
            EXPECT_FALSE(version.has_value()) << c.text;
        }
    }
}

TEST(AppVersionTests, ComparesAsIfPaddedToFourParts) {
    struct Case {
        const char* left;
        const char* right;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", std::strong_ordering::equal},
        {"1.2", "1.2.0.0", std::strong_ordering::equal},
        {"01.2", "1.2", std::strong_ordering::equal},
        {"1.10", "1.9", std::strong_ordering::greater},
        {"1.0", "1.0.0.1", std::strong_ordering::less},
        {"2", "1.99.99.99", std::strong_ordering::greater},
        {"9223372036854775807", "9223372036854775806.9", std::strong_ordering::greater},
    };
    for (const auto& c : cases) {
        const auto left = AppVersion::parse(c.left);
        const auto right = AppVersion::parse(c.right);
        ASSERT_TRUE(left && right) << c.left << " " << c.right;
        EXPECT_EQ(*left <=> *right, c.order) << c.left << " vs " << c.right;
        // == and < must agree with <=> on every case, since sets and sorting may use any of them.
        EXPECT_EQ(*left == *right, c.order == 0) << c.left << " vs " << c.right;
        EXPECT_EQ(*left < *right, c.order < 0) << c.left << " vs " << c.right;
    }
}

TEST(AppVersionTests, EqualVersionsHashAlikeAndKeepTheirWrittenComponents) {
    const auto short_ = AppVersion::parse("1.2");
    const auto long_ = AppVersion::parse("1.2.0.0");
    ASSERT_TRUE(short_ && long_);
    std::unordered_set<AppVersion> set{*short_};
    EXPECT_TRUE(set.contains(*long_));
    EXPECT_EQ(short_->dottedText(), "1.2");
    EXPECT_EQ(long_->dottedText(), "1.2.0.0");
    // dottedText is rebuilt from the parsed numbers, so the spaces and the zero in "02" are gone.
    EXPECT_EQ(AppVersion::parse(" 1.02 ")->dottedText(), "1.2");
}

}  // namespace
}  // namespace tollward

#include "TollwardCore/Foundation/Graphemes.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

// "e" with a combining acute accent, a family of four joined by zero-width joiners, and a flag.
const std::string accented = "e\xCC\x81";
const std::string family =
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F"
    "\x91\xA6";
const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xAD";

TEST(GraphemesTests, CountsUserPerceivedCharacters) {
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"settings.json", 13},
        {accented + family + flag, 3},
        {"\xE6\xB5\x81\xE9\x87\x8F", 2},
        {"\r\n", 1},
        // Each byte that starts no sequence counts once.
        {"a\xFF\xFE", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Graphemes::count(c.text), c.count);
    }
}

TEST(GraphemesTests, FitsToAWidthWithoutSplittingACharacter) {
    const struct {
        std::string text;
        std::size_t width;
        std::string fitted;
    } cases[] = {
        {"app", 11, "app        "},
        {"", 3, "   "},
        {"abc", 0, ""},
        {"abcdef", 3, "abc"},
        {accented + family + flag + "x", 3, accented + family + flag},
        {accented + "x", 2, accented + "x"},
        {family, 2, family + " "},
        {"a\xFF", 3, "a\xEF\xBF\xBD "},
        // U+0605 joins whatever follows it, the padding included.
        {"a\xD8\x85", 4, "a\xD8\x85   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Graphemes::fitted(c.text, c.width), c.fitted);
        EXPECT_EQ(Graphemes::count(Graphemes::fitted(c.text, c.width)), c.width);
    }
}

}  // namespace
}  // namespace tollward

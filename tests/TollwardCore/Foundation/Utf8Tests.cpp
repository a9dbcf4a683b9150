#include "TollwardCore/Foundation/Utf8.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(Utf8Tests, OnlyWellFormedSequencesSurviveRepair) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        bool valid;
        std::string repaired;
    } cases[] = {
        {"", true, ""},
        {"en0 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "en0 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         false, "a" + replacement + "b"},
        // Overlong "/", a surrogate and U+110000: every byte of each is replaced.
        {"\xC0\xAF", false, replacement + replacement},
        {"\xED\xA0\x80", false, replacement + replacement + replacement},
        {"\xF4\x90\x80\x80", false, replacement + replacement + replacement + replacement},
        // A sequence cut short by the end, and one interrupted by plain text.
        {"ok\xE2\x82", false, "ok" + replacement + replacement},
        {"\xE2x\xAC", false, replacement + "x" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repaired);
        EXPECT_EQ(Utf8::isValid(c.text), c.valid);
        EXPECT_EQ(Utf8::repaired(c.text), c.repaired);
    }
}

TEST(Utf8Tests, SingleLineReplacesControlsAndLineBreaks) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"settings.json", "settings.json"},
        {"caf\xC3\xA9 \xE6\xB5\x81", "caf\xC3\xA9 \xE6\xB5\x81"},
        {"a\nb\rc\td", "a" + replacement + "b" + replacement + "c" + replacement + "d"},
        {std::string("\0\x1B[2J\x7F", 6), replacement + replacement + "[2J" + replacement},
        // NEL and another C1 control, then the line and paragraph separators.
        {"\xC2\x85\xC2\x9B\xC2\xA0", replacement + replacement + "\xC2\xA0"},
        {"x\xE2\x80\xA8y\xE2\x80\xA9", "x" + replacement + "y" + replacement},
        {"bad\xFF", "bad" + replacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Utf8::singleLine(c.text), c.line);
    }
}

TEST(Utf8Tests, TrimsUnicodeWhiteSpaceAndLineBreaksAtBothEnds) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {" \t\r\n a b \n", "a b"},
        {"\u00A0\u3000\u2028\u2029\u0085\u1680x\u2003\u202F\u205F", "x"},
        {"\u00A0\u3000 \n", ""},
        {"", ""},
        // Not white space: the byte-order mark and a zero-width space.
        {"\uFEFFx\u200B", "\uFEFFx\u200B"},
        // A bad byte stays, and so does what lies beyond it.
        {" \xFF \u3000", "\xFF"},
        {"\xE3\x80 x", "\xE3\x80 x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8::trimmedWhiteSpace(c.text), c.trimmed);
    }
}

}  // namespace
}  // namespace tollward

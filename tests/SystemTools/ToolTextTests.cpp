/*
 * Checks ToolText::printable and ToolText::csvField on a table of inputs. Valid UTF-8, emoji
 * included, passes through unchanged. Tab, carriage return, newline and each byte of an invalid or
 * cut-short sequence become '?'. csvField also turns commas into '?', as the "a,b\tc\r" case
 * shows.
 */
#include "SystemTools/Support/ToolText.hpp"

#include <gtest/gtest.h>

namespace tollward::tools {
namespace {

TEST(ToolTextTests, KeepsUtf8AndReplacesWhatWouldBreakALine) {
    struct Case {
        std::string input;
        std::string printable;
        std::string csv;
    };
    const Case cases[] = {
        {"/usr/bin/curl", "/usr/bin/curl", "/usr/bin/curl"},
        {"/opt/Ünïcode 应用/app", "/opt/Ünïcode 应用/app", "/opt/Ünïcode 应用/app"},
        {"/tmp/a\n  1 0 1 /sbin/init", "/tmp/a?  1 0 1 /sbin/init", "/tmp/a?  1 0 1 /sbin/init"},
        {"a,b\tc\r", "a,b?c?", "a?b?c?"},
        {"bad\xff"
         "byte",
         "bad?byte", "bad?byte"},
        {"overlong\xc0\xaf", "overlong??", "overlong??"},
        {"surrogate\xed\xa0\x80", "surrogate???", "surrogate???"},
        {"cut\xe5\xba", "cut??", "cut??"},
        {"emoji\xf0\x9f\x98\x80", "emoji\xf0\x9f\x98\x80", "emoji\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToolText::printable(c.input), c.printable) << c.input;
        EXPECT_EQ(ToolText::csvField(c.input), c.csv) << c.input;
    }
}

}  // namespace
}  // namespace tollward::tools

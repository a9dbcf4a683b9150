/*
 * Exercises ProcessInfo on hand-written stat and status texts and on live processes, including one
 * owned by nobody. It also checks how the command and arguments texts and pids are formed.
 */
#include "SystemTools/Support/ProcessInfo.hpp"

#include "tests/SystemTools/NobodysFork.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tollward::tools {
namespace {

constexpr const char* statusText =
    "Name:\tweird\nUmask:\t0022\nState:\tS (sleeping)\n"
    "Uid:\t1000\t1001\t1000\t1000\nGid:\t100\t100\t100\t100\n";

TEST(ProcessInfoTests, ReadsTheFieldsAfterANameHoldingParenthesesAndSpaces) {
    // The name runs from the first opening parenthesis to the last closing one, so the fields
    // after it start at S. That gives ppid 17, pgid 4240, and startTicks 123456 from the
    // twenty-second field.
    const std::string stat =
        "4242 (we) ird (x) S 17 4240 4240 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 123456 "
        "1000000 200 18446744073709551615";
    const auto info = ProcessInfo::parse(4242, stat, statusText);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->name, "we) ird (x");
    EXPECT_EQ(info->ppid, 17);
    EXPECT_EQ(info->pgid, 4240);
    EXPECT_EQ(info->uid, 1001u);  // the effective user
    EXPECT_EQ(info->startTicks, 123456u);
}

TEST(ProcessInfoTests, RejectsTextOfAnotherShape) {
    // Rejected: a stat cut short after pgid, one with no parenthesised name, and status texts that
    // lack a Uid line or hold one that cannot be parsed.
    const std::string good = "7 (a) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 99 0 0";
    EXPECT_TRUE(ProcessInfo::parse(7, good, statusText).has_value());
    EXPECT_FALSE(ProcessInfo::parse(7, "7 (a) S 1 7", statusText).has_value());
    EXPECT_FALSE(ProcessInfo::parse(7, "7 a S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 99", statusText)
                     .has_value());
    EXPECT_FALSE(ProcessInfo::parse(7, good, "Name:\ta\n").has_value());
    EXPECT_FALSE(ProcessInfo::parse(7, good, "Uid:\t-1\t-1\n").has_value());
}

TEST(ProcessInfoTests, KnowsKernelThreadsByTheirFlag) {
    const struct {
        const char* stat;
        bool isKernelThread;
    } cases[] = {
        {"2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0", true},
        {"7 (a) S 1 7 7 0 -1 4194560 0 0 0 0 0 0 0 0 20 0 1 0 99 0 0", false},
    };
    for (const auto& c : cases) {
        const auto info = ProcessInfo::parse(7, c.stat, 0u);
        ASSERT_TRUE(info.has_value()) << c.stat;
        EXPECT_EQ(info->isKernelThread, c.isKernelThread) << c.stat;
    }
    // A kernel thread has no executable: its short name stands in.
    auto thread = ProcessInfo::read(getpid());
    ASSERT_TRUE(thread.has_value());
    thread->isKernelThread = true;
    thread->name = "kworker/0:1";
    EXPECT_EQ(thread->command(), "[kworker/0:1]");
}

TEST(ProcessInfoTests, TheUserIsTheEffectiveOneEvenOfAProcessThatForbidsInspection) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "starting a process as another user takes root";
    }
    const testing::NobodysFork process;
    ASSERT_TRUE(process.ready());
    // The child is not dumpable, yet its user still reads as nobody's id.
    const auto info = ProcessInfo::read(process.pid());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->uid, 65534u);
}

TEST(ProcessInfoTests, CommandIsTheExecutablesPathOrTheShortNameInBrackets) {
    // A trailing " (deleted)" is cut from the executable path. An absent or empty path gives the
    // short name in brackets, even when that name looks like a path.
    const struct {
        std::optional<std::string> executable;
        const char* name;
        const char* command;
    } cases[] = {
        {"/usr/lib/firefox/firefox", "firefox", "/usr/lib/firefox/firefox"},
        {"/opt/app/bin/app (deleted)", "app", "/opt/app/bin/app"},
        {std::nullopt, "kthreadd", "[kthreadd]"},
        {std::nullopt, "/usr/bin/evil", "[/usr/bin/evil]"},
        {"", "sleep", "[sleep]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessInfo::command(c.executable, c.name), c.command) << c.name;
    }
}

TEST(ProcessInfoTests, ArgumentsAreJoinedBySpacesOrTheShortNameInParentheses) {
    using namespace std::string_literals;
    // NUL separators become spaces and the final NUL is dropped, so an empty argument leaves two
    // spaces. Text without NULs is kept whole, and an empty or absent line gives the short name in
    // parentheses.
    const struct {
        std::optional<std::string> commandLine;
        const char* arguments;
    } cases[] = {
        {"/bin/sh\0-c\0sleep 1800; kill -CONT 812 2>/dev/null\0"s,
         "/bin/sh -c sleep 1800; kill -CONT 812 2>/dev/null"},
        {"a\0\0b\0"s, "a  b"},
        {"a title set by the process itself"s, "a title set by the process itself"},
        {""s, "(sleep)"},
        {std::nullopt, "(sleep)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessInfo::arguments(c.commandLine, "sleep"), c.arguments) << c.arguments;
    }
}

TEST(ProcessInfoTests, PidsAreWrittenInPlainPositiveDecimal) {
    EXPECT_EQ(parsePid("812"), 812);
    EXPECT_EQ(parsePid("2147483647"), 2147483647);
    // Rejected: zero, any sign, whitespace, trailing text, a hex prefix, and 2147483648, one past
    // the largest 32-bit int.
    for (const char* bad : {"", "0", "-1", "+5", " 5", "5x", "0x10", "2147483648"}) {
        EXPECT_FALSE(parsePid(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tollward::tools

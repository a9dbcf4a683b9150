/*
 * Checks how ProcessTable turns ps output into a table keyed by pid, how it names an app from a
 * command path, and how it captures that output through a CommandRunner. Parsing gets literal text
 * with padded columns, malformed lines, number limits and duplicate pids. App labels are checked
 * against a table of commands. Capture uses a runner that records its one call and returns fixed
 * text.
 */
#include "TollwardCore/Sampling/ProcessTable.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tollward {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Leading padding is skipped. Everything after the third number, inner spaces included, is the
// command, and trailing spaces are dropped, so "kernel task  " becomes "kernel task". ProcessEntry
// takes the third column as its last argument. The table iterates in pid order, which puts pid -1
// first.
TEST(ProcessTableTests, ParsesRightAlignedColumnsAndCommandsWithSpaces) {
    const auto table = ProcessTable::parse(
        "    1     0     1 /sbin/launchd\n"
        "  123   501   123 /Applications/Google Chrome.app/Contents/MacOS/Google Chrome\n"
        "   -1   501     7 kernel task  \n");
    EXPECT_THAT(table,
                ElementsAre(Pair(-1, ProcessEntry(-1, 501, "kernel task", 7)),
                            Pair(1, ProcessEntry(1, 0, "/sbin/launchd", 1)),
                            Pair(123, ProcessEntry(123, 501,
                                                   "/Applications/Google Chrome.app/Contents/"
                                                   "MacOS/Google Chrome",
                                                   123))));
}

TEST(ProcessTableTests, SkipsMalformedLinesAndKeepsTheRest) {
    struct Case {
        const char* name;
        const char* line;
    };
    // The bounds tested are those of a signed 32-bit pid and pgid and an unsigned 32-bit uid. Only
    // spaces split columns, never tabs.
    const std::vector<Case> cases = {
        {"blank", "   \t  "},
        {"three columns", "12 501 12"},
        {"non-numeric pid", "abc 501 1 /bin/zsh"},
        {"non-numeric uid", "12 x 1 /bin/zsh"},
        {"non-numeric pgid", "12 501 1a /bin/zsh"},
        {"negative uid", "12 -1 1 /bin/zsh"},
        {"pid above Int32", "2147483648 501 1 /bin/zsh"},
        {"pgid below Int32", "12 501 -2147483649 /bin/zsh"},
        {"uid above UInt32", "12 4294967296 1 /bin/zsh"},
        {"tabs do not separate", "12\t501\t1\t/bin/zsh"},
        {"tab inside a number column", "12 501\t1 /bin/zsh"},
        {"sign without digits", "+ 501 1 /bin/zsh"},
    };
    for (const auto& c : cases) {
        // A good line follows each bad one, so the expectation shows that the bad line was dropped
        // and did not take the next line with it.
        const auto table = ProcessTable::parse(std::string(c.line) + "\n7 0 7 /usr/sbin/syslogd\n");
        EXPECT_THAT(table, ElementsAre(Pair(7, ProcessEntry(7, 0, "/usr/sbin/syslogd", 7))))
            << c.name;
    }
}

// A leading plus is accepted, and the uid and pgid take their extreme values. When pid 9 repeats,
// the later line replaces the earlier one.
TEST(ProcessTableTests, NumberEdgesAndDuplicatePids) {
    const auto table = ProcessTable::parse(
        "+5 4294967295 -2147483648 /bin/a\n"
        "2147483647 0 0 /bin/b\n"
        "9 0 0 /bin/first\n"
        "9 0 0 /bin/second\n");
    EXPECT_THAT(table, ElementsAre(Pair(5, ProcessEntry(5, 4294967295u, "/bin/a", -2147483648)),
                                   Pair(9, ProcessEntry(9, 0, "/bin/second", 0)),
                                   Pair(2147483647, ProcessEntry(2147483647, 0, "/bin/b", 0))));
}

TEST(ProcessTableTests, EmptyTextGivesAnEmptyTable) {
    EXPECT_THAT(ProcessTable::parse(""), IsEmpty());
    EXPECT_THAT(ProcessTable::parse("\n\n  \n\t\n"), IsEmpty());
}

TEST(ProcessTableTests, AppLabel) {
    struct Case {
        const char* command;
        const char* label;
    };
    // The label is the outermost path component ending in .app, matched in any case, with the
    // suffix removed; a nested X.app therefore gives the outer name. Without such a component the
    // label is the last non-empty path component. A .app that is itself the last component stays
    // whole. A bracketed name loses its brackets and then its directories, while "/", "" and "[]"
    // come back unchanged.
    const std::vector<Case> cases = {
        {"/Applications/Safari.app/Contents/MacOS/Safari", "Safari"},
        {"/Applications/Google Chrome.app/Contents/Frameworks/X.app/Contents/MacOS/X",
         "Google Chrome"},
        {"Safari.app/Contents/MacOS/Safari", "Safari"},
        {"/usr/bin/curl", "curl"},
        {"nettop", "nettop"},
        {"/Applications/Foo.APP/Contents/MacOS/Foo", "Foo"},
        {"/Applications/Foo.app", "Foo.app"},
        {"/usr/local/bin/", "bin"},
        {"/", "/"},
        {"", ""},
        // A short name in brackets, listed where the executable could not be read.
        {"[sleep]", "sleep"},
        {"[Web Content]", "Web Content"},
        {"[/usr/bin/evil]", "evil"},
        {"[]", "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessTable::appLabel(c.command), c.label) << c.command;
    }
}

// A CommandRunner that keeps each call's path, arguments and timeout in calls. It answers every
// call with the output it was built with, and nullopt makes every call fail.
class RecordingRunner final : public CommandRunner {
public:
    explicit RecordingRunner(std::optional<std::string> output) : output_(std::move(output)) {}

    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   double timeout) override {
        calls.push_back({path, arguments, timeout});
        return output_;
    }

    struct Call {
        std::string path;
        std::vector<std::string> arguments;
        double timeout;
    };
    std::vector<Call> calls;

private:
    std::optional<std::string> output_;
};

// capture runs /bin/ps from the tool table once, with a 4 second timeout. It asks for the pid,
// uid, pgid and command columns with empty headers and returns the text unchanged. When the runner
// fails, it returns an empty string.
TEST(ProcessTableTests, CaptureRunsPsFromTheToolTable) {
    const auto tools = SystemToolPaths::macOS();
    RecordingRunner runner("1 0 1 /sbin/launchd\n");
    EXPECT_EQ(ProcessTable::capture(runner, tools), "1 0 1 /sbin/launchd\n");
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].path, "/bin/ps");
    EXPECT_THAT(runner.calls[0].arguments, ElementsAre("-axo", "pid=,uid=,pgid=,comm="));
    EXPECT_EQ(runner.calls[0].timeout, 4.0);

    RecordingRunner failing(std::nullopt);
    EXPECT_EQ(ProcessTable::capture(failing, tools), "");
}

}  // namespace
}  // namespace tollward

/*
 * Runs external tools through Shell::run and ShellCommandRunner with a time budget in seconds and
 * checks what comes back. Standard output is returned whatever the exit status, and a tool that
 * cannot start, overruns its budget, or writes past Shell::outputLimit gives nullopt. Kills are
 * logged under "shell" and listed by the runner that made them, and drainTimeouts hands the list
 * over and empties it. Further tests cover inherited descriptors, signal state, UTF-8 checks, the
 * slow-run note, and how Shell::offMain hands work between executor queues.
 */
#include "TollwardCore/Platform/Shell.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "TollwardCore/Platform/ShellCommandRunner.hpp"
#include "tests/support/CapturingLogSink.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a fresh directory for its scripts, a capture of log lines and its own runner, so
// no logs or timeout lists carry over between tests.
class ShellTests : public ::testing::Test {
protected:
    // Writes an executable /bin/sh script and returns its absolute path.
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = directory_.path() / name;
        // The temporary stream flushes and closes at the end of this statement, so the file is
        // complete before its permissions change.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        // Owner read, write and execute is enough for the runner to exec the script directly.
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    std::string pidFile() const { return (directory_.path() / "pid").string(); }

    // True once the process whose pid the script wrote is gone, zombie included.
    bool scriptProcessGone() const {
        std::string pid;
        std::ifstream(pidFile()) >> pid;
        // An empty pid means the script never wrote one, and that counts as not gone. A zombie
        // still has a /proc entry, so the entry vanishing means the process was also reaped.
        return !pid.empty() && testing::waitFor([&] { return !fs::exists("/proc/" + pid); });
    }

    testing::TemporaryDirectory directory_;
    testing::ScopedLogCapture capture_;
    // Lists the tools it killed.
    ShellCommandRunner runner_;
};

TEST_F(ShellTests, ToolThatCannotStartGivesAbsentAndIsNotATimeout) {
    const std::string notExecutable = (directory_.path() / "plain").string();
    std::ofstream(notExecutable) << "echo hi\n";
    const std::string missing = (directory_.path() / "missing").string();
    std::vector<std::string> expected;
    // The cases are a path that does not exist, a file without the execute bit, and a relative
    // path. Each must log one spawn failure and none may count as a timeout.
    for (const std::string& path : {missing, notExecutable, std::string("bin/sh")}) {
        EXPECT_EQ(runner_.run(path, {}, 4.0), std::nullopt) << path;
        expected.push_back("spawn failed: " + path);
    }
    EXPECT_EQ(capture_.sink().messages("shell"), expected);
    EXPECT_THAT(runner_.drainTimeouts(), IsEmpty());
}

TEST_F(ShellTests, HangingToolIsKilledAtItsTimeoutAndListedOnce) {
    // Because of exec, sleep keeps the shell's pid, so the pid file names the process that must be
    // killed.
    const std::string sleeper = script("sleeper", "echo $$ > " + pidFile() + "\nexec sleep 30");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner_.run(sleeper, {}, 1.5), std::nullopt);
    const Seconds took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took.count(), 1.5);
    // The run lasts at least the 1.5 s budget and ends far sooner than the 30 s sleep would.
    EXPECT_LT(took.count(), 10.0);
    EXPECT_TRUE(scriptProcessGone());
    EXPECT_THAT(capture_.sink().messages("shell"),
                ElementsAre("TIMEOUT " + sleeper + " killed after 1.500000s"));
    EXPECT_THAT(runner_.drainTimeouts(), ElementsAre(sleeper));
    // The first drain took the entry, so a second drain finds nothing.
    EXPECT_THAT(runner_.drainTimeouts(), IsEmpty());
}

TEST_F(ShellTests, EveryTimeoutIsListedInOrder) {
    const std::string first = script("first", "exec sleep 30");
    const std::string second = script("second", "exec sleep 30");
    EXPECT_EQ(runner_.run(first, {}, 0.2), std::nullopt);
    EXPECT_EQ(runner_.run(second, {}, 0.2), std::nullopt);
    EXPECT_EQ(runner_.run(first, {}, 0.2), std::nullopt);
    // A tool killed twice is listed twice, in the order the runs happened.
    EXPECT_THAT(runner_.drainTimeouts(), ElementsAre(first, second, first));
    // Each runner lists only its own kills.
    ShellCommandRunner other;
    EXPECT_EQ(other.run(first, {}, 0.2), std::nullopt);
    EXPECT_THAT(runner_.drainTimeouts(), IsEmpty());
    EXPECT_THAT(other.drainTimeouts(), ElementsAre(first));
}

TEST_F(ShellTests, ToolThatClosesItsOutputAndKeepsRunningIsKilledAtItsTimeout) {
    // Standard output closes after "early" while the process sleeps on. The end of the output must
    // not end the run, and the run still gives nullopt rather than the partial "early\n".
    const std::string lingerer =
        script("lingerer", "echo early\nexec >&-\necho $$ > " + pidFile() + "\nexec sleep 30");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runner_.run(lingerer, {}, 1.0), std::nullopt);
    const Seconds took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 10.0);
    EXPECT_TRUE(scriptProcessGone());
    EXPECT_THAT(runner_.drainTimeouts(), ElementsAre(lingerer));
}

TEST_F(ShellTests, OutputPastTheLimitKillsTheToolLikeATimeout) {
    // ByteWriter writes as many bytes as its argument says, or writes without end when it has no
    // argument.
    const std::string writer = std::string(TOLLWARD_TEST_HELPERS) + "/ByteWriter";
    const std::string overflow = "OVERFLOW " + writer + " killed after more than " +
                                 std::to_string(Shell::outputLimit) + " bytes";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool kept;
    } cases[] = {
        {"exactly the limit", {std::to_string(Shell::outputLimit)}, true},
        {"one byte more", {std::to_string(Shell::outputLimit + 1)}, false},
        {"without end", {}, false},
    };
    // A busy machine may also note the run that ends as slow; that note is not this test's.
    const auto loggedBesidesSlowness = [&] {
        std::vector<std::string> lines;
        for (const std::string& line : capture_.sink().messages("shell")) {
            if (!line.starts_with("slow ")) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    std::vector<std::string> logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The budget of 120 s is long enough that only the output limit can end these runs.
        const auto output = runner_.run(writer, c.arguments, 120.0);
        if (c.kept) {
            ASSERT_TRUE(output.has_value());
            EXPECT_EQ(output->size(), Shell::outputLimit);
            EXPECT_THAT(runner_.drainTimeouts(), IsEmpty());
        } else {
            EXPECT_FALSE(output.has_value());
            EXPECT_THAT(runner_.drainTimeouts(), ElementsAre(writer));
            logged.push_back(overflow);
        }
        // The expected list grows with each killed case, so every iteration checks the whole log
        // so far. This shows that the kept case added no overflow line.
        EXPECT_EQ(loggedBesidesSlowness(), logged);
    }
}

TEST_F(ShellTests, ToolInheritsNoDescriptorBeyondItsStandardStreams) {
    // Opened without close-on-exec, as a library might.
    const int stray = ::open("/dev/null", O_RDONLY);
    // The descriptor must lie above 2 so that, if inherited, it would show as a fourth entry in
    // the listing.
    ASSERT_GT(stray, STDERR_FILENO);
    const auto listed =
        Shell::run(std::string(TOLLWARD_TEST_HELPERS) + "/DescriptorLister", {}, 10.0);
    ::close(stray);
    // The helper prints each descriptor it has open, one per line, so only the three standard
    // streams may appear.
    EXPECT_EQ(listed, "0\n1\n2\n");
}

TEST_F(ShellTests, OutputIsReturnedWhateverTheExitStatus) {
    // Exit status 3 still returns what was printed. Empty output from a tool that ran is "" rather
    // than nullopt.
    EXPECT_EQ(runner_.run(script("fails", "echo partial\nexit 3"), {}, 4.0), "partial\n");
    EXPECT_EQ(runner_.run(script("silent", "exit 0"), {}, 4.0), "");
    // Runs that end within budget add no log lines at all, not even under other names.
    EXPECT_THAT(capture_.sink().lines(), IsEmpty());
    EXPECT_THAT(runner_.drainTimeouts(), IsEmpty());
}

TEST_F(ShellTests, OnlyStandardOutputReachesTheCaller) {
    // stdin is the null device, so cat ends at once; stderr is dropped.
    const std::string tool = script("streams", "cat\necho out\necho err >&2");
    EXPECT_EQ(Shell::run(tool, {}, 4.0), "out\n");
}

TEST_F(ShellTests, OutputMustBeUtf8) {
    const struct {
        const char* printf;
        std::optional<std::string> expected;
    } cases[] = {
        {"a\\342\\202\\254b", "a\u20ACb"},      {"\\360\\237\\230\\200", "\U0001F600"},
        {"\\377\\376", std::nullopt},            // not UTF-8 at all
        {"\\300\\257", std::nullopt},            // overlong "/"
        {"\\355\\240\\200", std::nullopt},       // surrogate
        {"\\364\\220\\200\\200", std::nullopt},  // above U+10FFFF
        {"ok\\342\\202", std::nullopt},          // cut short
    };
    // Each case has printf emit its escaped bytes. A valid sequence comes back unchanged; an
    // invalid one gives nullopt although the tool exits normally.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printf);
        const std::string tool = script("bytes", std::string("printf '") + c.printf + "'");
        EXPECT_EQ(Shell::run(tool, {}, 4.0), c.expected);
    }
}

TEST_F(ShellTests, SlowToolIsLoggedWithItsElapsedTimeAndBudget) {
    const std::string slow = script("slow", "sleep 1.5\necho done");
    // At 1.5 s of a 4 s budget, the run succeeds yet is still noted as slow.
    EXPECT_EQ(Shell::run(slow, {}, 4.0), "done\n");
    const auto messages = capture_.sink().messages("shell");
    ASSERT_EQ(messages.size(), 1U);
    std::smatch match;
    const std::string& line = messages.front();
    ASSERT_TRUE(std::regex_match(line, match,
                                 std::regex("slow (.+) took ([0-9]+\\.[0-9]{2})s of 4s budget")))
        << line;
    EXPECT_EQ(match[1].str(), slow);
    EXPECT_GE(std::stod(match[2].str()), 1.5);
}

TEST_F(ShellTests, ChildStartsWithNoBlockedOrIgnoredSignals) {
    sigset_t blocked;
    sigset_t previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    // SIGTERM is blocked in this thread and SIGINT is ignored process-wide before the spawn. The
    // child would inherit both unless Shell::run resets them.
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    struct sigaction ignore {};
    struct sigaction previousAction {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previousAction);

    const auto status =
        Shell::run(script("signals", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status"), {}, 4.0);

    // Both are restored before any ASSERT, because a failed ASSERT returns early and would leave
    // this process altered.
    sigaction(SIGINT, &previousAction, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ASSERT_TRUE(status.has_value());
    std::smatch match;
    ASSERT_TRUE(std::regex_match(*status, match,
                                 std::regex("SigBlk:\t([0-9a-f]{16})\nSigIgn:\t([0-9a-f]{16})\n")))
        << *status;
    EXPECT_EQ(std::stoull(match[1].str(), nullptr, 16), 0U);
    // The C library keeps the signals it reserves for itself (32 up to SIGRTMIN) ignored.
    std::uint64_t reserved = 0;
    // Bit n-1 of the mask stands for signal n. If SIGRTMIN is 34, the loop sets bits 31 and 32,
    // for signals 32 and 33.
    for (int signal = 32; signal < SIGRTMIN; ++signal) {
        reserved |= std::uint64_t{1} << (signal - 1);
    }
    EXPECT_EQ(std::stoull(match[2].str(), nullptr, 16) & ~reserved, 0U);
}

TEST_F(ShellTests, RunnerPassesArgumentsInOrderWithoutAShell) {
    ShellCommandRunner runner;
    CommandRunner& asInterface = runner;
    const std::string tool = script("echoer", "printf '%s|' \"$@\"");
    // "b c" stays one argument and "$HOME" arrives unexpanded, which shows the arguments reach the
    // tool through its argument vector without shell parsing.
    EXPECT_EQ(asInterface.run(tool, {"a", "b c", "$HOME"}, 4.0), "a|b c|$HOME|");
}

// Keeps background and main-thread work apart so the test can see which ran where.
class TwoQueueExecutor final : public Executor {
public:
    void postToMain(Task task) override { main.push_back(std::move(task)); }
    void runInBackground(Task task) override { background.push_back(std::move(task)); }
    void runInBackgroundAfter(double, Task task) override { background.push_back(std::move(task)); }
    // The task is dropped and a zero id returned, since no test here relies on timers.
    TimerId scheduleOnMain(double, Task) override { return 0; }
    TimerId startRepeating(double, Task) override { return 0; }
    void cancel(TimerId) override {}
    // Its timers never run: no time passes.
    double awakeSeconds() const override { return 0.0; }

    std::vector<Task> main;
    std::vector<Task> background;
};

TEST(ShellOffMainTests, WorkRunsInTheBackgroundAndItsResultReachesTheMainThread) {
    TwoQueueExecutor executor;
    int runs = 0;
    std::unique_ptr<int> delivered;
    // offMain must queue the work on the background queue and deliver its result through the main
    // queue.
    Shell::offMain(
        executor,
        [&runs] {
            ++runs;
            return std::make_unique<int>(42);
        },
        [&delivered](std::unique_ptr<int> result) { delivered = std::move(result); });
    ASSERT_EQ(executor.background.size(), 1U);
    EXPECT_TRUE(executor.main.empty());
    // Nothing runs until the test itself takes tasks from the queues.
    EXPECT_EQ(runs, 0);

    // The background task runs the work once and posts the delivery, but does not deliver it
    // itself.
    executor.background.front()();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(delivered, nullptr);
    ASSERT_EQ(executor.main.size(), 1U);

    // A move-only unique_ptr result reaches the callback intact, and the work is not run a second
    // time.
    executor.main.front()();
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(*delivered, 42);
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tollward

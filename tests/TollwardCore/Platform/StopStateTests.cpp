/*
 * Checks StopState's reading of /proc status text and per-thread stat lines. shown reports a stop
 * that has taken or is pending, and stopped reports only state T. mainThreadEnded and
 * liveThreadsStopped judge a process whose main thread is a zombie by its remaining threads.
 * threadHolds reads a thread's state letter after the last parenthesis of its stat line, and
 * missing or empty state gives nullopt.
 */
#include "TollwardCore/Platform/StopState.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tollward {
namespace {

// Builds status text with the given State line. `own` fills SigPnd, pending for the thread, and
// `shared` fills ShdPnd, pending for the whole process. Both default to empty masks.
std::string status(const std::string& state, const std::string& own = "0000000000000000",
                   const std::string& shared = "0000000000000000") {
    return "Name:\tSync\nState:\t" + state +
           "\nTgid:\t501\nThreads:\t4\nSigQ:\t0/63426\nSigPnd:\t" + own + "\nShdPnd:\t" + shared +
           "\nSigBlk:\t0000000000000000\n";
}

// SIGSTOP is the nineteenth signal: bit 18 of a mask.
const std::string stopPending = "0000000000040000";

TEST(StopStateTests, AStopIsShownByTheMainThreadsStateOrAPendingSigstop) {
    // T, t and D all count as shown, as does a SIGSTOP pending in either mask. Other pending bits,
    // here bits 14 and 1, do not. A mask that cannot be read counts as shown, so doubt leans
    // toward a stop.
    const struct {
        const char* name;
        std::string text;
        std::optional<bool> shown;
    } cases[] = {
        {"sleeping", status("S (sleeping)"), false},
        {"running", status("R (running)"), false},
        {"a zombie", status("Z (zombie)"), false},
        {"stopped", status("T (stopped)"), true},
        {"stopped while traced", status("t (tracing stop)"), true},
        {"in uninterruptible sleep", status("D (disk sleep)"), true},
        {"a stop pending for the process", status("S (sleeping)", "0000000000000000", stopPending),
         true},
        {"a stop pending for the thread", status("R (running)", stopPending), true},
        {"another signal pending", status("S (sleeping)", "0000000000004000", "0000000000000002"),
         false},
        {"a mask that cannot be read", status("S (sleeping)", "0000000000000000", "zz"), true},
        {"no state", "Name:\tSync\nShdPnd:\t0000000000000000\n", std::nullopt},
        {"an empty state", "State:\t\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopState::shown(c.text), c.shown) << c.name;
    }
}

// Stopped is the state a stop signal leaves alone: a stop still on its way, a sleep that a stop
// would wait out, or a tracer's stop, which a traced process takes at each system call, is not.
TEST(StopStateTests, StoppedIsTheMainThreadsStateAfterAStopSignal) {
    // Only T counts. A SIGSTOP pending in both masks, uninterruptible sleep and a tracer's stop
    // all give false.
    const struct {
        const char* name;
        std::string text;
        std::optional<bool> stopped;
    } cases[] = {
        {"sleeping", status("S (sleeping)"), false},
        {"in uninterruptible sleep", status("D (disk sleep)"), false},
        {"a zombie", status("Z (zombie)"), false},
        {"a stop pending", status("S (sleeping)", stopPending, stopPending), false},
        {"stopped", status("T (stopped)"), true},
        {"in a tracer's stop", status("t (tracing stop)"), false},
        {"no state", "Name:\tSync\n", std::nullopt},
        {"an empty state", "State:\t\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopState::stopped(c.text), c.stopped) << c.name;
    }
}

// A process whose main thread has ended is stopped when the threads that run on are, by a stop
// signal.
TEST(StopStateTests, AProcessWithoutItsMainThreadIsStoppedWhenItsLiveThreadsAre) {
    // Only a main thread in state Z counts as ended. Empty state text gives false rather than
    // nullopt.
    EXPECT_TRUE(StopState::mainThreadEnded(status("Z (zombie)")));
    EXPECT_FALSE(StopState::mainThreadEnded(status("T (stopped)")));
    EXPECT_FALSE(StopState::mainThreadEnded("State:\t\n"));

    // Each entry is a stat line: "pid (name) state ...". These two are the main thread's own line,
    // ended or gone.
    const std::string ended = "501 (Sync) Z 1 501 501 0 -1";
    const std::string gone = "501 (Sync) X 1 501 501 0 -1";
    // Threads in Z or X, and lines with no state, are passed over. The rest must all be in T, and
    // a single t, R or S makes the answer false. No live thread left, or an empty list, also gives
    // false.
    const struct {
        const char* name;
        std::vector<std::string> stats;
        bool stopped;
    } cases[] = {
        {"stopped", {ended, "502 (Sync) T 1", "503 (Sync) T 1"}, true},
        {"in a tracer's stop", {gone, "502 (Sync) t 1"}, false},
        {"one in a tracer's stop", {ended, "502 (Sync) T 1", "503 (Sync) t 1"}, false},
        {"one thread not stopped yet", {ended, "502 (Sync) T 1", "503 (Sync) R 1"}, false},
        {"running", {ended, "502 (Sync) S 1"}, false},
        {"every thread ended", {ended, "502 (Sync) Z 1"}, false},
        {"a text that tells no state left out", {ended, "502 (Sync)", "503 (Sync) T 1"}, true},
        {"no threads", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopState::liveThreadsStopped(c.stats), c.stopped) << c.name;
    }
}

TEST(StopStateTests, AThreadsStateFollowsTheLastParenthesis) {
    // The state is the first field after the last ')', so parentheses inside a name do not
    // mislead. "(a) T (b) R" reads R and gives false, while "(x) S) t" reads t and gives true. T,
    // t and D hold; S does not. A line with no state or no parenthesis gives nullopt.
    const struct {
        const char* text;
        std::optional<bool> holds;
    } cases[] = {
        {"501 (Sync) S 1 501 501 0 -1", false}, {"502 (Sync) T 1 501 501 0 -1", true},
        {"503 (Sync) D 1 501 501 0 -1", true},  {"504 (a) T (b) R 1 501", false},
        {"505 (x) S) t 1 501", true},           {"506 (Sync)", std::nullopt},
        {"507 Sync S", std::nullopt},           {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopState::threadHolds(c.text), c.holds) << c.text;
    }
}

}  // namespace
}  // namespace tollward

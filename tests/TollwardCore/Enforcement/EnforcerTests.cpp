/*
 * Tests Enforcer against FakePs, which answers ps queries from per-column tables, and FakeSignals,
 * which records signals and answers from sets of alive, stopped and refusing pids. Both append to
 * one shared events list, so tests can check the exact order of holds, ps reads, signals and
 * releases. A ManualExecutor fires escalation timers only when a test advances its clock. A second
 * fixture keeps the fake ps but sends signals through SystemProcessSignals to SleepingChild
 * processes, checking that suspend, resume, escalation and the detached resume shell act on real
 * processes.
 */
#include "TollwardCore/Enforcement/Enforcer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <mutex>

#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "tests/support/ManualExecutor.hpp"
#include "tests/support/SleepingChild.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ManualExecutor;
using testing::SleepingChild;
using testing::waitFor;

// Every Enforcer here is built with these paths, and FakePs checks each run against tools.ps.
const SystemToolPaths tools = SystemToolPaths::standIns("/opt/tollward-tools");

// Answers `ps -o <column> -p <pid>` from a table, as the macOS tool prints it; a pid without an
// answer prints nothing, and `lstart=,comm=` prints both, for a pid in both. Every call is
// appended to the shared event list.
class FakePs final : public CommandRunner {
public:
    // The events list is held by reference and must outlive the fake; the fixtures declare it
    // first.
    explicit FakePs(std::vector<std::string>& events) : events_(events) {}

    // Keys are pids as decimal text, exactly as passed after -p; values are returned verbatim, so
    // tests can add padding or newlines.
    std::map<std::string, std::string> lstart;  // pid text -> output
    std::map<std::string, std::string> comm;
    std::map<std::string, std::string> ppid;
    std::map<std::string, std::string> command;

    std::optional<std::string> run(const std::string& path,
                                   const std::vector<std::string>& arguments,
                                   double timeout) override {
        // Serialises table lookups and event appends across concurrent runs.
        std::lock_guard lock(mutex_);
        EXPECT_EQ(path, tools.ps);
        // Every ps query is expected to carry a 4-second timeout.
        EXPECT_EQ(timeout, 4.0);
        // Only the form -o <columns> -p <pid> is answered; anything else fails the test and
        // returns nothing.
        if (arguments.size() != 4 || arguments[0] != "-o" || arguments[2] != "-p") {
            ADD_FAILURE() << "unexpected ps arguments";
            return std::nullopt;
        }
        events_.push_back("ps " + arguments[1] + " " + arguments[3]);
        // The combined query answers only when both tables hold the pid, joining the two with a
        // space and ending with a newline: start "  X" and command "/opt/apps/Sync " give "  X
        // /opt/apps/Sync \n".
        if (arguments[1] == "lstart=,comm=") {
            const auto start = lstart.find(arguments[3]);
            const auto executable = comm.find(arguments[3]);
            if (start == lstart.end() || executable == comm.end()) {
                return std::nullopt;
            }
            return start->second + " " + executable->second + "\n";
        }
        // Any column other than lstart= and ppid= is answered from the command table.
        const auto& table = arguments[1] == "lstart=" ? lstart
                            : arguments[1] == "ppid=" ? ppid
                                                      : command;
        const auto found = table.find(arguments[3]);
        if (found == table.end()) {
            return std::nullopt;
        }
        return found->second;
    }

private:
    std::mutex mutex_;
    std::vector<std::string>& events_;
};

// Records signals; pids in `refusing` refuse them, pids in `alive` pass the liveness test and
// those in `stopped` the stop test. A
// checked signal holds the process from before its check until after the signal.
class FakeSignals final : public ProcessSignals {
public:
    explicit FakeSignals(std::vector<std::string>& events) : events_(events) {}

    std::set<std::int32_t> alive;
    std::set<std::int32_t> refusing;
    std::set<std::int32_t> stopped;
    std::vector<std::pair<std::int32_t, int>> sent;
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;
    std::function<void(std::int32_t)> onSend;

    // Records the signal, lets onSend change the tables right after it, and reports delivery
    // unless the pid is in refusing.
    bool send(std::int32_t pid, int signo) override {
        EXPECT_GE(pid, 1) << "a pid below 1 reached kill(2)";
        events_.push_back("signal " + std::to_string(pid) + " " + std::to_string(signo));
        sent.emplace_back(pid, signo);
        if (onSend) {
            onSend(pid);
        }
        return !refusing.contains(pid);
    }
    // Hold and release bracket the check, so tests can see that the identity is read and the
    // signal sent within one hold; a failed check skips send and records no signal.
    bool sendChecked(std::int32_t pid, int signo, const std::function<bool()>& isSame) override {
        events_.push_back("hold " + std::to_string(pid));
        const bool accepted = isSame() && send(pid, signo);
        events_.push_back("release " + std::to_string(pid));
        return accepted;
    }
    void release(std::int32_t) override {}
    // Also fails the test for any pid below 1, since the enforcer is expected to drop those before
    // any liveness check.
    bool isAlive(std::int32_t pid) override {
        EXPECT_GE(pid, 1) << "a pid below 1 reached kill(2)";
        return alive.contains(pid);
    }
    // mayBeStopped answers without an event, while isStopped logs one, so the expected event lists
    // show only the held stop check.
    bool mayBeStopped(std::int32_t pid) override { return stopped.contains(pid); }
    bool isStopped(std::int32_t pid) const override {
        events_.push_back("stop state " + std::to_string(pid));
        return stopped.contains(pid);
    }
    std::optional<std::int32_t> launchDetached(const std::string& path,
                                               const std::vector<std::string>& arguments) override {
        launched.emplace_back(path, arguments);
        // Every launch reports pid 4242 for the shell.
        return 4242;
    }
    void endDetached(std::int32_t) override {}
    // A pid not in alive returns false with no events at all; otherwise the end is recorded only
    // when isSame confirms the shell.
    bool endEarlierDetached(std::int32_t pid, const std::function<bool()>& isSame) override {
        if (!alive.contains(pid)) {
            return false;
        }
        events_.push_back("hold " + std::to_string(pid));
        const bool same = isSame();
        if (same) {
            events_.push_back("end earlier " + std::to_string(pid));
        }
        events_.push_back("release " + std::to_string(pid));
        return same;
    }
    // Fixed value from which the self-chain test builds its ancestors.
    std::int32_t ownPid() const override { return 80000; }

private:
    std::vector<std::string>& events_;
};

const std::string appPath = "/opt/apps/Sync";

// The processes of a table, each running the app.
std::vector<ProcessEntry> ofTheApp(const std::vector<std::int32_t>& pids) {
    std::vector<ProcessEntry> processes;
    for (const std::int32_t pid : pids) {
        processes.emplace_back(pid, 501, appPath, pid);
    }
    return processes;
}

// Members are built in declaration order: events before the fakes that hold it, and the fakes and
// executor before the Enforcer that refers to them.
class EnforcerTests : public ::testing::Test {
protected:
    std::vector<std::string> events;
    FakePs ps{events};
    FakeSignals signals{events};
    ManualExecutor executor;
    Enforcer enforcer{ps, signals, executor, tools};
};

// Pins each action's position in allEnforcementActions, raw value, label, signal and round trip
// through its raw value; warn carries no signal, and parsing is case-sensitive, as the rejected
// "Kill" shows.
TEST(EnforcementActionTests, RawValuesLabelsAndSignals) {
    struct Case {
        EnforcementAction action;
        const char* raw;
        const char* label;
        std::optional<int> signal;
    };
    const Case cases[] = {
        {EnforcementAction::warn, "warn", "仅提醒", std::nullopt},
        {EnforcementAction::suspend, "suspend", "暂停（可恢复）", SIGSTOP},
        {EnforcementAction::terminate, "terminate", "退出", SIGTERM},
        {EnforcementAction::kill, "kill", "强制结束", SIGKILL},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allEnforcementActions[i], cases[i].action);
        EXPECT_EQ(rawValue(cases[i].action), cases[i].raw);
        EXPECT_EQ(label(cases[i].action), cases[i].label);
        EXPECT_EQ(signalNumber(cases[i].action), cases[i].signal);
        EXPECT_EQ(enforcementActionFromRawValue(cases[i].raw), cases[i].action);
    }
    EXPECT_FALSE(enforcementActionFromRawValue("Kill").has_value());
}

// Warn and an empty list send nothing; a repeated pid is signalled again and reported each time it
// is accepted, and a refused pid is still signalled but left out of the result.
TEST_F(EnforcerTests, ApplySignalsEachPidInOrderAndReportsTheAcceptedOnes) {
    EXPECT_THAT(enforcer.apply(EnforcementAction::warn, {100, 101}), IsEmpty());
    EXPECT_THAT(enforcer.apply(EnforcementAction::suspend, {}), IsEmpty());
    EXPECT_THAT(signals.sent, IsEmpty());

    signals.refusing = {101};
    EXPECT_THAT(enforcer.apply(EnforcementAction::suspend, {100, 101, 100}), ElementsAre(100, 100));
    EXPECT_THAT(enforcer.apply(EnforcementAction::kill, {102}), ElementsAre(102));
    EXPECT_THAT(enforcer.resume({101, 100}), ElementsAre(100));
    EXPECT_THAT(signals.sent, ElementsAre(std::pair(100, SIGSTOP), std::pair(101, SIGSTOP),
                                          std::pair(100, SIGSTOP), std::pair(102, SIGKILL),
                                          std::pair(101, SIGCONT), std::pair(100, SIGCONT)));
}

// Pid 0 and negative pids would reach kill(2) as process-group or broadcast targets, so every
// entry point must drop them before any ps run or signal.
TEST_F(EnforcerTests, PidsBelowOneAreRefusedEverywhere) {
    const std::vector<std::int32_t> invalid{0, -1, -100};
    for (const EnforcementAction action : allEnforcementActions) {
        EXPECT_THAT(enforcer.apply(action, invalid), IsEmpty());
        EXPECT_EQ(enforcer.applyRecordingIdentities(action, ofTheApp(invalid)),
                  Enforcer::Signalled{});
    }
    EXPECT_THAT(enforcer.resume(invalid), IsEmpty());
    // Priming the fakes with 0 and -1 shows the refusal comes from Enforcer and not from a missing
    // answer.
    signals.alive = {0, -1};
    ps.lstart = {{"0", "Mon Dec 14 10:00:00 2026"}, {"-1", "Mon Dec 14 10:00:00 2026"}};
    EXPECT_FALSE(enforcer.isAlive(0));
    EXPECT_FALSE(enforcer.isAlive(-1));
    EXPECT_FALSE(enforcer.startTime(-1).has_value());
    EXPECT_EQ(enforcer.identity(ofTheApp({0}).front()), std::nullopt);
    EXPECT_THAT(enforcer.escalationTargets({0, -1}, {"", ""}), IsEmpty());
    enforcer.scheduleTerminateEscalation({0, -1}, {"", ""}, 5.0);
    // Advancing past the delay shows that no escalation timer fires for the refused pids.
    executor.advance(10);
    EXPECT_FALSE(Enforcer::resumeScript({0, -1}, 1800).has_value());
    EXPECT_FALSE(enforcer.scheduleAutoResume({0, -1}, 1800));
    // Only 812 survives a mixed list, so the script holds just its kill.
    EXPECT_EQ(Enforcer::resumeScript({-1, 812, 0}, 60), "sleep 60; kill -CONT 812 2>/dev/null");

    EXPECT_THAT(signals.sent, IsEmpty());
    EXPECT_THAT(signals.launched, IsEmpty());
    EXPECT_THAT(events, IsEmpty()) << "no ps run for an invalid pid";
}

// An identity is read with the command, in one run: only the process the table named lends its
// start time; one that another program took the pid of, or that ended, has none.
TEST_F(EnforcerTests, AnIdentityIsTheStartTimeOfTheProcessTheTableNamed) {
    const std::string start = "Mon Apr  1 09:12:33 2024";
    // 100 runs the app, 101 another program, 102 the app but cannot be read, 103 is gone,
    // 104 prints no command.
    signals.alive = {100, 101, 102, 104};
    // 100's padded start and trailing-space command still match, and its expected identity is the
    // bare start, so both are expected to be trimmed.
    ps.lstart = {{"100", "  " + start}, {"101", start}, {"104", start}};
    ps.comm = {{"100", appPath + " "}, {"101", "/usr/bin/sleep"}, {"104", ""}};
    const struct {
        std::int32_t pid;
        std::optional<std::string> identity;
    } cases[] = {{100, start}, {101, std::nullopt}, {102, ""}, {103, std::nullopt}, {104, ""}};
    // A live process whose ps output cannot be read yields an empty identity, while another
    // program or an ended process yields none; 104's empty command counts as unreadable.
    for (const auto& c : cases) {
        EXPECT_EQ(enforcer.identity(ofTheApp({c.pid}).front()), c.identity) << c.pid;
    }
    // Each identity takes one ps run, the combined lstart=,comm= query.
    EXPECT_EQ(events.front(), "ps lstart=,comm= 100");
    // The command is the rest of the line, spaces and all.
    const std::string spaced = "/Applications/Sync Pro.app/Contents/MacOS/Sync Pro";
    ps.lstart["105"] = start;
    ps.comm["105"] = spaced;
    EXPECT_EQ(enforcer.identity(ProcessEntry(105, 501, spaced, 105)), start);

    // An empty or absent recorded identity matches anything; a recorded start matches only the
    // same start read now, so 102, unreadable now, fails a non-empty one.
    EXPECT_TRUE(enforcer.matchesIdentity(102, std::nullopt));
    EXPECT_TRUE(enforcer.matchesIdentity(102, ""));
    EXPECT_FALSE(enforcer.matchesIdentity(102, start));
    EXPECT_TRUE(enforcer.matchesIdentity(100, start));
    EXPECT_FALSE(enforcer.matchesIdentity(100, "Tue Apr  2 09:12:33 2024"));
}

// onSend rewrites a pid's start time right after its signal, so the recorded identities are the
// original starts only if each was read before the signal.
TEST_F(EnforcerTests, IdentityIsReadBeforeTheSignal) {
    ps.lstart = {{"100", "Mon Apr  1 09:12:33 2024"},
                 {"101", "Mon Apr  1 09:12:34 2024"},
                 {"103", "Mon Apr  1 09:12:35 2024"}};
    ps.comm = {{"100", appPath}, {"101", appPath}, {"103", "/usr/bin/sleep"}};
    signals.alive = {100, 101, 102, 103};
    signals.refusing = {101};
    // Once signalled, the pid shows another process's start time, as after a reuse.
    signals.onSend = [this](std::int32_t pid) {
        ps.lstart[std::to_string(pid)] = "Sun Dec 13 23:59:59 2026";
    };
    // 103 is no longer the app's: another program took its pid after the table was read.
    const auto signalled = enforcer.applyRecordingIdentities(EnforcementAction::terminate,
                                                             ofTheApp({100, 101, 102, 103}));
    EXPECT_THAT(signalled.pids, ElementsAre(100, 102));
    EXPECT_THAT(signalled.identities, ElementsAre("Mon Apr  1 09:12:33 2024", ""));
    std::vector<std::string> expected;
    for (const char* pid : {"100", "101", "102", "103"}) {
        expected.insert(expected.end(),
                        {std::string("hold ") + pid, std::string("ps lstart=,comm= ") + pid});
        // Every pid gets a hold, a read and a release in table order; only 103, whose command no
        // longer matches, skips the signal.
        if (pid != std::string("103")) {
            expected.push_back("signal " + std::string(pid) + " " + std::to_string(SIGTERM));
        }
        expected.push_back(std::string("release ") + pid);
    }
    EXPECT_EQ(events, expected);

    events.clear();
    // Warn sends nothing, so no pid is held or read.
    EXPECT_EQ(enforcer.applyRecordingIdentities(EnforcementAction::warn, ofTheApp({100})),
              Enforcer::Signalled{});
    EXPECT_THAT(events, IsEmpty());
}

// A signal checked against a process of the table goes only to a process that still started when
// it did and still runs the table's command, both read while it is held: an exec keeps the start.
TEST_F(EnforcerTests, ASignalGoesOnlyToTheProcessThatStillRunsTheTablesCommand) {
    const std::string start = "Mon Apr  1 09:12:33 2024";
    // 100 runs the app, 101 ran another program meanwhile, 102 cannot be read, 103 started later.
    signals.alive = {100, 101, 102, 103};
    ps.lstart = {{"100", start}, {"101", start}, {"103", "Tue Apr  2 10:00:00 2024"}};
    ps.comm = {{"100", appPath}, {"101", "/usr/bin/sleep"}, {"103", appPath}};
    const struct {
        std::int32_t pid;
        std::string identity;
        bool signalled;
    } cases[] = {{100, start, true}, {101, start, false}, {102, start, false},
                 {102, "", true},    {103, start, false}, {104, start, false}};
    // 102 passes only with an empty identity, since there is nothing to compare; 104 is not alive
    // and gets no signal.
    for (const auto& c : cases) {
        events.clear();
        EXPECT_EQ(enforcer.signalIfStill(ofTheApp({c.pid}).front(), SIGSTOP, c.identity),
                  c.signalled)
            << c.pid << " " << c.identity;
    }
    EXPECT_THAT(signals.sent, ElementsAre(std::pair(100, SIGSTOP), std::pair(102, SIGSTOP)));
    events.clear();
    // A continue goes through the same held check as a stop.
    EXPECT_TRUE(enforcer.signalIfStill(ofTheApp({100}).front(), SIGCONT, start));
    EXPECT_THAT(events, ElementsAre("hold 100", "ps lstart=,comm= 100",
                                    "signal 100 " + std::to_string(SIGCONT), "release 100"));
}

// A stop goes only to a process that is not stopped already, as read while it is held, and that
// still is the table's process: one someone else stopped is left to them.
TEST_F(EnforcerTests, AStopGoesOnlyToAProcessNotStoppedAlready) {
    using Stop = Enforcer::Stop;
    const std::string start = "Mon Apr  1 09:12:33 2024";
    // 100 runs, 101 is stopped, 102 runs another program by now, 103 too and is stopped, 104
    // has ended.
    signals.alive = {100, 101, 102, 103};
    signals.stopped = {101, 103};
    ps.lstart = {{"100", start}, {"101", start}, {"102", start}, {"103", start}};
    ps.comm = {
        {"100", appPath}, {"101", appPath}, {"102", "/usr/bin/sleep"}, {"103", "/usr/bin/sleep"}};
    const std::string stop = std::to_string(SIGSTOP);
    const struct {
        std::int32_t pid;
        Stop stop;
        std::vector<std::string> events;
    } cases[] = {
        {100,
         Stop::sent,
         {"hold 100", "stop state 100", "ps lstart=,comm= 100", "signal 100 " + stop,
          "release 100"}},
        {101,
         Stop::leftToOthers,
         {"hold 101", "stop state 101", "ps lstart=,comm= 101", "release 101"}},
        {102, Stop::failed, {"hold 102", "stop state 102", "ps lstart=,comm= 102", "release 102"}},
        {103, Stop::failed, {"hold 103", "stop state 103", "ps lstart=,comm= 103", "release 103"}},
        {104, Stop::failed, {}},
    };
    // The stop state is read first, then the identity: a stopped process of the app is left to
    // others, a changed command fails whether stopped or not, and an ended pid fails with no hold
    // at all.
    for (const auto& c : cases) {
        events.clear();
        EXPECT_EQ(enforcer.stopIfRunning(ofTheApp({c.pid}).front(), start), c.stop) << c.pid;
        EXPECT_EQ(events, c.events) << c.pid;
    }
    EXPECT_THAT(signals.sent, ElementsAre(std::pair(100, SIGSTOP)));
}

// Paused is alive and stopped, or with a stop on its way.
TEST_F(EnforcerTests, APausedProcessIsAliveAndMayBeStopped) {
    // isPaused needs both: 101 is alive but running, 102 stopped but not alive, and 0 is refused
    // outright.
    signals.alive = {100, 101};
    signals.stopped = {100, 102};
    EXPECT_TRUE(enforcer.isPaused(100));
    EXPECT_FALSE(enforcer.isPaused(101));
    EXPECT_FALSE(enforcer.isPaused(102));
    EXPECT_FALSE(enforcer.isPaused(0));
}

TEST_F(EnforcerTests, EscalationTargetsAreTheLiveProcessesThatKeptTheirIdentity) {
    const std::string x = "Mon Apr  1 09:12:33 2024";
    const std::string y = "Tue Apr  2 10:00:00 2024";
    struct Case {
        const char* name;
        std::vector<std::int32_t> pids;
        std::vector<std::string> identities;
        std::vector<std::int32_t> expected;
    };
    // 100 shows x, 101 shows y, 102 has no readable start time, 103 has ended.
    signals.alive = {100, 101, 102};
    // Only lstart is set: escalation checks compare start times and never read the command.
    ps.lstart = {{"100", x}, {"101", y}, {"103", x}};
    // Pids and identities pair by position and stop at the shorter list; an empty identity accepts
    // any live pid, a non-empty one needs the same readable start time.
    const Case cases[] = {
        {"empty identity matches any live process", {101, 102, 103}, {"", "", ""}, {101, 102}},
        {"same start time", {100, 101}, {x, y}, {100, 101}},
        {"start time changed", {100, 101}, {y, x}, {}},
        {"start time unreadable now", {102}, {x}, {}},
        {"ended", {103}, {x}, {}},
        {"only as many pids as identities", {100, 101}, {x}, {100}},
        {"only as many identities as pids", {100}, {x, y}, {100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enforcer.escalationTargets(c.pids, c.identities), c.expected) << c.name;
    }
}

TEST_F(EnforcerTests, EscalationRunsOnceAfterTheDelayOnTheExecutor) {
    signals.alive = {100, 101};
    ps.lstart = {{"100", "a"}, {"101", "b"}};
    enforcer.scheduleTerminateEscalation({100, 101}, {"a", "changed"},
                                         Enforcer::terminateGraceSeconds);
    // Nothing has fired at 4.9 seconds but the kill goes out by 5.1, so terminateGraceSeconds lies
    // between them.
    executor.advance(4.9);
    EXPECT_THAT(signals.sent, IsEmpty());
    events.clear();
    executor.advance(0.2);
    // 101's recorded identity differs from its current start, so only 100 is killed.
    EXPECT_THAT(signals.sent, ElementsAre(std::pair(100, SIGKILL)));
    // Each check runs while its process is held for the signal.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "hold 100", "ps lstart= 100", "signal 100 " + std::to_string(SIGKILL),
                          "release 100", "hold 101", "ps lstart= 101", "release 101"}));
    // A further minute brings no second run: the escalation fires once.
    executor.advance(60);
    EXPECT_EQ(signals.sent.size(), 1u);

    // An empty pid list schedules no timer at all.
    enforcer.scheduleTerminateEscalation({}, {}, 5.0);
    EXPECT_EQ(executor.timerCount(), 0u);
}

TEST_F(EnforcerTests, AutoResumeStartsTheShellWithAScriptOfFormattedPids) {
    EXPECT_EQ(Enforcer::resumeScript({812, 813}, 1800),
              "sleep 1800; kill -CONT 812 2>/dev/null; kill -CONT 813 2>/dev/null");
    // A negative delay is clamped to 0.
    EXPECT_EQ(Enforcer::resumeScript({812}, -5), "sleep 0; kill -CONT 812 2>/dev/null");

    // An empty list launches nothing and reports false.
    EXPECT_FALSE(enforcer.scheduleAutoResume({}, Enforcer::autoResumeSeconds));
    EXPECT_THAT(signals.launched, IsEmpty());
    EXPECT_TRUE(enforcer.scheduleAutoResume({812, 813}, Enforcer::autoResumeSeconds));
    ASSERT_EQ(signals.launched.size(), 1u);
    EXPECT_EQ(signals.launched[0].first, "/bin/sh");
    // The whole script is one argument after -c.
    EXPECT_THAT(signals.launched[0].second,
                ElementsAre("-c",
                            "sleep 1800; kill -CONT 812 2>/dev/null; kill -CONT 813 "
                            "2>/dev/null"));
    EXPECT_THAT(signals.sent, IsEmpty());
}

// Its start time, then its command line, both read while the process is held.
TEST_F(EnforcerTests, AnEarlierRunsShellIsEndedOnlyWhileItIsPlainlyThatShell) {
    using Outcome = Enforcer::EarlierShell;
    const std::string started = "Mon Apr  1 09:12:33 2024";
    const std::string script = "sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 502 2>/dev/null";
    signals.alive = {700, 701};
    // Trailing newlines from ps are expected to be ignored when comparing start time and command.
    ps.lstart = {{"700", started + "\n"}};
    ps.command = {{"700", "/bin/sh -c " + script + "\n"}};
    const std::set<std::int32_t> listed{501, 502, 503};
    const struct {
        const char* name;
        std::int32_t pid;
        std::string identity;
        std::set<std::int32_t> listed;
        Outcome outcome;
        std::vector<std::string> events;
    } cases[] = {
        {"nothing to compare", 700, "", listed, Outcome::leftAlone, {}},
        {"another process has the pid",
         700,
         "Tue Apr  2 10:00:00 2024",
         listed,
         Outcome::leftAlone,
         {"hold 700", "ps lstart= 700", "release 700"}},
        {"start time unreadable",
         701,
         started,
         listed,
         Outcome::leftAlone,
         {"hold 701", "ps lstart= 701", "release 701"}},
        {"gone", 702, started, listed, Outcome::gone, {}},
        {"it resumes a pid not listed",
         700,
         started,
         {501},
         Outcome::leftAlone,
         {"hold 700", "ps lstart= 700", "ps command= 700", "release 700"}},
        {"that shell",
         700,
         started,
         listed,
         Outcome::ended,
         {"hold 700", "ps lstart= 700", "ps command= 700", "end earlier 700", "release 700"}},
    };
    // As the events show: an empty identity or a dead pid returns with no hold; a differing or
    // unreadable start is read under hold and left alone; the command is read only after the start
    // matches; and the shell is ended only if every pid its script resumes is in the listed set,
    // which may hold extra pids.
    for (const auto& c : cases) {
        events.clear();
        EXPECT_EQ(enforcer.endEarlierResume(c.pid, c.identity, c.listed), c.outcome) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// The exact inverse of the script: anything else is no resume shell of ours.
TEST(EnforcerResumeScriptTests, AResumeShellIsKnownOnlyByTheWholeCommandLineOfItsScript) {
    using Pids = std::vector<std::int32_t>;
    // resumedPids recovers exactly the pids of any generated script, up to the largest 32-bit pid.
    for (const auto& [pids, delay] : {std::pair{Pids{812}, 0}, std::pair{Pids{812, 813}, 1800},
                                      std::pair{Pids{1, 2147483647}, 7}}) {
        EXPECT_EQ(
            Enforcer::resumedPids("/bin/sh -c " + *Enforcer::resumeScript(pids, delay), "/bin/sh"),
            pids);
    }
    const std::string resume = "; kill -CONT 812 2>/dev/null";
    // Each line departs from the generated format in one way, such as another shell or flag, an
    // extra or missing space, text after the last kill, a leading zero or sign, an out-of-range
    // number, another signal, or a missing redirection, and each must be rejected.
    for (const std::string& other : {
             std::string(),
             std::string("(sh)"),
             "sleep 1800" + resume,
             "sh -c sleep 1800" + resume,
             "/bin/bash -c sleep 1800" + resume,
             "/bin/sh -x -c sleep 1800" + resume,
             "/bin/sh -c  sleep 1800" + resume,
             std::string("/bin/sh -c sleep 1800"),
             std::string("/bin/sh -c kill -CONT 812 2>/dev/null"),
             "/bin/sh -c sleep 1800" + resume + "; rm -rf ~",
             "/bin/sh -c sleep 1800" + resume + " ",
             "/bin/sh -c sleep 1800" + resume + "; ",
             "/bin/sh -c sleep 1800" + resume + "\nrm -rf ~",
             std::string("/bin/sh -c sleep 1800;kill -CONT 812 2>/dev/null"),
             "/bin/sh -c sleep 01800" + resume,
             "/bin/sh -c sleep +1800" + resume,
             "/bin/sh -c sleep -5" + resume,
             "/bin/sh -c sleep 9223372036854775808" + resume,
             std::string("/bin/sh -c sleep 1800; kill -CONT 0 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT -1 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT +812 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT 0812 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT 2147483648 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT 812 813 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -KILL 812 2>/dev/null"),
             std::string("/bin/sh -c sleep 1800; kill -CONT 812"),
         }) {
        EXPECT_FALSE(Enforcer::resumedPids(other, "/bin/sh").has_value()) << other;
    }
}

TEST_F(EnforcerTests, SelfChainFollowsParentsUpToTwelveAndNeverTakesOneOrZero) {
    const std::int32_t self = signals.ownPid();
    const std::string selfText = std::to_string(self);
    // Made-up ancestors are numbered past our own pid so that none of them can be us.
    const std::int32_t parent = self + 500;
    const std::int32_t grandparent = self + 400;
    const std::string parentText = std::to_string(parent);
    const std::string grandparentText = std::to_string(grandparent);
    struct Case {
        const char* name;
        std::map<std::string, std::string> ppid;
        std::set<std::int32_t> expected;
    };
    const Case cases[] = {
        {"started by init", {{selfText, "    1\n"}}, {self}},
        {"ancestors",
         {{selfText, " " + parentText + "\n"},
          {parentText, grandparentText},
          {grandparentText, "1"}},
         {self, parent, grandparent}},
        {"ps fails", {}, {self}},
        {"not a number", {{selfText, parentText + "x"}, {parentText, grandparentText}}, {self}},
        {"out of range", {{selfText, "4294967296"}}, {self}},
        {"signed", {{selfText, "+" + parentText}, {parentText, "-7"}}, {self, parent}},
    };
    // Parent output is trimmed of spaces and newlines; a trailing x or a value of 4294967296 stops
    // the walk at self, a leading + is accepted but -7 is not, and 1 ends the chain without being
    // added.
    for (const Case& c : cases) {
        ps.ppid = c.ppid;
        EXPECT_EQ(enforcer.selfPIDChain(), c.expected) << c.name;
    }

    // A chain that never ends stops after twelve pids.
    const std::int32_t first = self + 1000;
    ps.ppid = {{selfText, std::to_string(first)}};
    // A hundred links in which every parent is the next pid.
    for (std::int32_t pid = first; pid < first + 100; ++pid) {
        ps.ppid[std::to_string(pid)] = std::to_string(pid + 1);
    }
    const auto chain = enforcer.selfPIDChain();
    // Self plus first through first + 10 makes twelve, so first + 11 is left out.
    EXPECT_EQ(chain.size(), 12u);
    EXPECT_TRUE(chain.contains(self));
    EXPECT_TRUE(chain.contains(first + 10));
    EXPECT_FALSE(chain.contains(first + 11));
}

// The same operations on real processes the test starts.
class EnforcerProcessTests : public ::testing::Test {
protected:
    std::vector<std::string> events;
    FakePs ps{events};
    // The fake ps stays, but signals now reach real processes.
    SystemProcessSignals signals;
    ManualExecutor executor;
    Enforcer enforcer{ps, signals, executor, tools};
};

TEST_F(EnforcerProcessTests, SuspendStopsAndResumeContinues) {
    SleepingChild a;
    SleepingChild ended;
    // The child is awaited in S before any signal, so the later T and the return to S or R can
    // only come from the enforcer.
    ASSERT_TRUE(waitFor([&] { return a.state() == 'S'; }));
    ::kill(ended.pid(), SIGKILL);
    // ended is killed and awaited first, so its pid is known to be dead before suspend is applied.
    ASSERT_TRUE(ended.waitForExit());

    EXPECT_TRUE(enforcer.isAlive(a.pid()));
    EXPECT_FALSE(enforcer.isAlive(ended.pid()));

    EXPECT_THAT(enforcer.apply(EnforcementAction::suspend, {a.pid(), ended.pid()}),
                ElementsAre(a.pid()));
    EXPECT_TRUE(waitFor([&] { return a.state() == 'T'; }));
    EXPECT_THAT(enforcer.resume({a.pid()}), ElementsAre(a.pid()));
    EXPECT_TRUE(waitFor([&] { return a.state() == 'S' || a.state() == 'R'; }));
}

TEST_F(EnforcerProcessTests, ProcessesOfOtherUsersCountAsAlive) {
    // Signal 0 delivers nothing; pid 1 exists on every system and is not ours to signal.
    EXPECT_TRUE(enforcer.isAlive(1));
}

// Both children ignore SIGTERM, so only the escalation can end them; with a 0.25-second delay
// nothing happens at 0.2, and by 0.3 stubborn is killed while reused, whose start time changed,
// sleeps on.
TEST_F(EnforcerProcessTests, TerminateEscalatesToKillOnlyWhileTheStartTimeIsUnchanged) {
    SleepingChild stubborn(/*ignoreTerminate=*/true);
    SleepingChild reused(/*ignoreTerminate=*/true);
    ASSERT_TRUE(waitFor([&] { return stubborn.state() == 'S' && reused.state() == 'S'; }));
    ps.lstart = {{std::to_string(stubborn.pid()), "Mon Dec 14 10:00:00 2026\n"},
                 {std::to_string(reused.pid()), "Mon Dec 14 10:00:01 2026\n"}};
    ps.comm = {{std::to_string(stubborn.pid()), appPath}, {std::to_string(reused.pid()), appPath}};

    const auto signalled = enforcer.applyRecordingIdentities(
        EnforcementAction::terminate, ofTheApp({stubborn.pid(), reused.pid()}));
    ASSERT_THAT(signalled.pids, ElementsAre(stubborn.pid(), reused.pid()));
    enforcer.scheduleTerminateEscalation(signalled.pids, signalled.identities, 0.25);

    // Both ignored SIGTERM; the second pid now shows another start time, as a reused pid would.
    ps.lstart[std::to_string(reused.pid())] = "Mon Dec 14 10:05:00 2026";
    executor.advance(0.2);
    EXPECT_EQ(stubborn.state(), 'S');
    executor.advance(0.1);

    ASSERT_TRUE(stubborn.waitForExit());
    EXPECT_TRUE(WIFSIGNALED(stubborn.exitStatus()));
    EXPECT_EQ(WTERMSIG(stubborn.exitStatus()), SIGKILL);
    EXPECT_EQ(reused.state(), 'S');
}

TEST_F(EnforcerProcessTests, DetachedShellResumesAStoppedChild) {
    SleepingChild paused;
    ASSERT_THAT(enforcer.apply(EnforcementAction::suspend, {paused.pid()}),
                ElementsAre(paused.pid()));
    ASSERT_TRUE(waitFor([&] { return paused.state() == 'T'; }));

    // A one-second shell continues the stopped child with no further signal from the enforcer.
    EXPECT_TRUE(enforcer.scheduleAutoResume({paused.pid()}, 1));
    EXPECT_TRUE(waitFor([&] { return paused.state() == 'S' || paused.state() == 'R'; }));
}

TEST_F(EnforcerProcessTests, DetachedShellOutlivesTheProcessThatStartedIt) {
    SleepingChild paused;
    ASSERT_THAT(enforcer.apply(EnforcementAction::suspend, {paused.pid()}),
                ElementsAre(paused.pid()));
    ASSERT_TRUE(waitFor([&] { return paused.state() == 'T'; }));

    // A short-lived stand-in for the program: it starts the shell and quits at once.
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    // In the child, a fresh Enforcer launches the shell and the exit status reports whether it
    // started; _exit skips exit handlers and static destructors copied from the test process.
    if (program == 0) {
        SystemProcessSignals childSignals;
        Enforcer childEnforcer(ps, childSignals, executor, tools);
        ::_exit(childEnforcer.scheduleAutoResume({paused.pid()}, 1) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The program that started the shell has already been reaped, so the resume can only come from
    // the detached shell.
    EXPECT_TRUE(waitFor([&] { return paused.state() == 'S' || paused.state() == 'R'; }));
}

}  // namespace
}  // namespace tollward

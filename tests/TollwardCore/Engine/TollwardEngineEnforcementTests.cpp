/*
 * Tests how the engine pauses, quits, kills and resumes apps that are asked for by name. The first
 * group drives the engine through an EngineHarness whose `ps` answers, signals, launches, clock
 * and executor are recorded fakes. enforceNow only queues its work, so each test runs the executor
 * until it is idle before it checks the signals, the suspended list, suspended.json and the event
 * log. The second group pauses a real child process through RealProcesses and polls with waitFor
 * for its stop state and for the resume shells the engine launches. It checks that every way of
 * resuming or ending leaves no process stopped, no shell behind and no descriptor open, also when
 * a run that ended without its clean-up is followed by a new one.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/SuspendedFile.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/TollwardCore/Engine/RealProcessFixture.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::RecordingProcessSignals;
using Signal = RecordingProcessSignals::Signal;

// Taken once from the platform tool paths, so that the answers registered below are keyed to the
// same `ps` the engine runs.
const std::string ps = SystemToolPaths::current().ps;

// A mail app with a helper executable inside its bundle and a root helper of its own, a
// terminal, and a tool that shares no label with any of them.
const std::string mailProcesses =
    "  101   501   101 /Applications/Mail.app/Contents/MacOS/Mail\n"
    "  102   501   101 /Applications/Mail.app/Contents/XPCServices/MailFetch.xpc/Contents/MacOS/"
    "MailFetch\n"
    "  103     0   103 /Applications/Mail.app/Contents/Library/MailPrivileged\n"
    "  200   501   200 /System/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal\n"
    "  300   501   300 /opt/tools/curl\n";

// Start times for 101 and 102 only. The pause test expects them stored with the pause in this
// order, so that a pid that later shows another start can be told apart from the process that was
// paused.
const std::string mailStart = "Fri Mar 15 08:00:00 2024";
const std::string fetchStart = "Fri Mar 15 08:00:01 2024";

// The harness with the table above answering `ps` and its processes running.
struct RunningApps {
    // The table is answered only for the exact ProcessTable::psArguments. A call with other
    // arguments gets no answer from this registration.
    RunningApps() {
        harness.commands.answer(ps, ProcessTable::psArguments, mailProcesses);
        harness.processes.addProcess(101, mailStart);
        harness.processes.addProcess(102, fetchStart);
        // 103, 200 and 300 are added without a start time, so only the two mail executables carry
        // identities that the pause records.
        harness.processes.addProcess(103);
        harness.processes.addProcess(200);
        harness.processes.addProcess(300);
    }

    EngineHarness harness;
};

// Copies the event messages in the engine's own order. The tests read index 0 and front() as the
// newest, as the second test shows when it finds "Resumed Mail" ahead of the earlier pause.
std::vector<std::string> messages(const TollwardEngine& engine) {
    std::vector<std::string> texts;
    for (const auto& event : engine.events()) {
        texts.push_back(event.message);
    }
    return texts;
}

TEST(TollwardEngineEnforcementTests, PausesTheUnprotectedProcessesOfEachRequestedApp) {
    RunningApps apps;
    EngineHarness& harness = apps.harness;
    // Built with the harness defaults, under which the terminal counts as protected and pausing is
    // allowed.
    const auto engine = harness.makeEngine();

    // The terminal is protected, the other app is not running: only the mail app is paused.
    engine->enforceNow({"Terminal", "Mail", "Slack"}, EnforcementAction::suspend);
    // Nothing is read or sent on the main thread.
    EXPECT_TRUE(harness.processes.signals().empty());
    // The process table read and the signalling run on the executor. Before this call no signal
    // has been sent and no file has been saved.
    harness.executor.runUntilIdle();

    // Both of the bundle's executables, never its root helper.
    EXPECT_EQ(harness.processes.signals(),
              (std::vector<Signal>{{101, SIGSTOP, true}, {102, SIGSTOP, true}}));
    // The clock has not moved since the request, so the pause is expected to carry the current
    // time.
    const Date at = harness.clock.now();
    EXPECT_EQ(engine->suspended(), (std::vector<SuspendedApp>{SuspendedApp(
                                       "Mail", {101, 102}, 0, at, {mailStart, fetchStart})}));
    // Saved with its resume shell, so that a run after a crash can end it.
    const ResumeShell shell{
        RecordingProcessSignals::firstLaunchPid, RecordingProcessSignals::launchStart(0), {}};
    // Both sides go through a dump and a parse, so the comparison is between JSON values and does
    // not depend on key order or spacing. The expected entry names the recorder's first launch as
    // the mail app's resume shell.
    EXPECT_EQ(
        harness.readJson("suspended.json"),
        Json::parse(Json::dump(SuspendedFile::encode(engine->suspended(), {{"Mail", shell}}))));
    // One launch, the resume shell. Its script sleeps 1800 seconds and then continues each paused
    // pid in turn, discarding errors from pids that have since gone.
    ASSERT_EQ(harness.processes.launches().size(), 1u);
    EXPECT_EQ(harness.processes.launches()[0].arguments.back(),
              "sleep 1800; kill -CONT 101 2>/dev/null; kill -CONT 102 2>/dev/null");
    EXPECT_EQ(messages(*engine),
              (std::vector<std::string>{"Mail → 暂停（可恢复） (from notification)"}));
    // A request made by the user carries the "from notification" tag and is logged as enforced
    // rather than as a warning.
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::enforced);
    // The user's own decision: no cool-down and no menu-bar alert.
    EXPECT_FALSE(EngineTestAccess::cooldownUntil(*engine, "Mail"));
    EXPECT_FALSE(engine->lastAlert());
}

TEST(TollwardEngineEnforcementTests, ASecondRequestWhileTheFirstIsInFlightStopsNothingTwice) {
    RunningApps apps;
    EngineHarness& harness = apps.harness;
    const auto engine = harness.makeEngine();

    // Both requests are queued before the executor runs, so the second one cannot see the first
    // one's result when it is made.
    engine->enforceNow({"Mail"}, EnforcementAction::suspend);
    engine->enforceNow({"Mail"}, EnforcementAction::suspend);
    harness.executor.runUntilIdle();

    ASSERT_EQ(engine->suspended().size(), 1u);
    EXPECT_EQ(engine->suspended()[0].pids, (std::vector<std::int32_t>{101, 102}));
    // Two SIGSTOPs in all, one for each executable, and one event. The second request added
    // neither a signal nor a second list entry.
    EXPECT_EQ(harness.processes.signals().size(), 2u);
    EXPECT_EQ(engine->events().size(), 1u);

    // Zero minutes means no snooze. Resuming removes the entry at once, without waiting for the
    // executor, and logs an event ahead of the pause.
    engine->resumeApps({"Mail"}, 0.0);
    EXPECT_TRUE(engine->suspended().empty());
    EXPECT_EQ(messages(*engine)[0], "Resumed Mail");
    EXPECT_EQ(engine->events().size(), 2u);
    EXPECT_FALSE(harness.processes.isStopped(101));
    EXPECT_FALSE(harness.processes.isStopped(102));
}

TEST(TollwardEngineEnforcementTests, QuitEscalatesOnlyForTheProcessesThatStayed) {
    RunningApps apps;
    EngineHarness& harness = apps.harness;
    // 102 survives SIGTERM, so only 102 is left for the force-quit after the grace.
    harness.processes.ignoreTerminate(102);
    const auto engine = harness.makeEngine();

    // The second request finds the first one's work done: 101 is gone, 102 is asked again.
    engine->enforceNow({"Mail"}, EnforcementAction::terminate);
    engine->enforceNow({"Mail"}, EnforcementAction::terminate);
    harness.executor.runUntilIdle();
    // 101 took the first SIGTERM and ended, so the second request's table read signals only 102,
    // which is why 102 appears twice.
    EXPECT_EQ(
        harness.processes.signals(),
        (std::vector<Signal>{{101, SIGTERM, true}, {102, SIGTERM, true}, {102, SIGTERM, true}}));
    EXPECT_EQ(messages(*engine), (std::vector<std::string>{"Mail → 退出 (from notification)",
                                                           "Mail → 退出 (from notification)"}));

    // Five seconds is the grace: after it only the process that stayed, 102, gets SIGKILL, which
    // makes four signals in all.
    harness.advance(5.0);
    EXPECT_EQ(harness.processes.signals().back(), (Signal{102, SIGKILL, true}));
    EXPECT_EQ(harness.processes.signals().size(), 4u);
    EXPECT_TRUE(engine->suspended().empty());
    // A quit keeps nothing to resume, so there is no list entry, no file and no resume shell
    // record.
    EXPECT_FALSE(harness.hasFile("suspended.json"));
}

TEST(TollwardEngineEnforcementTests, AProcessReplacedAfterTheTableWasReadIsLeftAlone) {
    RunningApps apps;
    EngineHarness& harness = apps.harness;
    // Right after its identity is read, pid 102 ends and the number goes to another process.
    harness.commands.respond(ps, [&harness](const std::vector<std::string>& arguments) {
        // The pid is the last argument. A query with "lstart=" returns the start time alone, and
        // any other query returns the start followed by the table's command for that pid, the
        // identity checked before a signal.
        const std::int32_t pid = std::stoi(arguments.back());
        const auto start = harness.processes.startTime(pid);
        if (arguments[1] == "lstart=") {
            return start;
        }
        const auto identity =
            start ? std::optional(*start + " " + *harness.tableCommand(pid)) : std::nullopt;
        // Only while 102 still carries its first start: the identity is handed back, and at once
        // the process ends and a new one takes the number. The swap therefore happens once,
        // between the read and the signal.
        if (pid == 102 && start == fetchStart) {
            harness.processes.endProcess(102);
            harness.processes.addProcess(102, "Fri Mar 15 11:59:59 2024");
        }
        return identity;
    });
    const auto engine = harness.makeEngine();

    engine->enforceNow({"Mail"}, EnforcementAction::kill);
    harness.executor.runUntilIdle();

    // 102's entry carries false instead of true, and the newcomer below still has its own start
    // time, so the kill did not end it.
    EXPECT_EQ(harness.processes.signals(),
              (std::vector<Signal>{{101, SIGKILL, true}, {102, SIGKILL, false}}));
    EXPECT_EQ(harness.processes.startTime(102), "Fri Mar 15 11:59:59 2024");
    EXPECT_EQ(messages(*engine), (std::vector<std::string>{"Mail → 强制结束 (from notification)"}));
}

TEST(TollwardEngineEnforcementTests, AFailedProcessTableSignalsNothingAndSaysSo) {
    // No answer is registered for `ps`, so the table read fails even though pid 101 exists.
    EngineHarness harness;
    harness.processes.addProcess(101);
    const auto engine = harness.makeEngine();

    engine->enforceNow({"Mail", "Slack"}, EnforcementAction::suspend);
    harness.executor.runUntilIdle();

    EXPECT_TRUE(harness.processes.signals().empty());
    EXPECT_TRUE(engine->suspended().empty());
    ASSERT_EQ(engine->events().size(), 1u);
    EXPECT_EQ(engine->events()[0].kind, TollwardEvent::Kind::warning);
    // The warning names every requested app in request order, including one that may not be
    // running at all.
    EXPECT_EQ(engine->events()[0].message,
              "Couldn't read the process list, so nothing was done to Mail, Slack");
}

TEST(TollwardEngineEnforcementTests, RefusedWhereItCannotStepIn) {
    struct Case {
        Capabilities capabilities;
        EnforcementAction action;
        std::string message;
    };
    // A store edition built with these flags. The expected message is whatever reason that edition
    // gives for blocking enforcement.
    const Capabilities storeEdition(AppEdition::appStore, false, true);
    const std::vector<Case> cases{
        {storeEdition, EnforcementAction::suspend, *storeEdition.enforcementBlockedReason()},
        {EngineHarness::fullCapabilities, EnforcementAction::warn, "Can't step in on this edition"},
    };
    // Each case starts from a fresh harness and engine, so the events and signals of one case do
    // not carry into the next.
    for (const auto& [capabilities, action, message] : cases) {
        RunningApps apps;
        const auto engine = apps.harness.makeEngine(capabilities);
        // Counted after the engine is built, so any tool run during the refused request, a `ps`
        // call included, would show in the difference.
        const auto toolRuns = apps.harness.commands.calls().size();
        engine->enforceNow({"Mail"}, action);
        apps.harness.executor.runUntilIdle();

        EXPECT_EQ(apps.harness.commands.calls().size(), toolRuns);
        EXPECT_TRUE(apps.harness.processes.signals().empty());
        ASSERT_EQ(engine->events().size(), 1u);
        EXPECT_EQ(engine->events()[0].kind, TollwardEvent::Kind::warning);
        EXPECT_EQ(engine->events()[0].message, message);
    }
}

TEST(TollwardEngineEnforcementTests, ResumeWithAndWithoutASnooze) {
    EngineHarness harness;
    harness.processes.addProcess(101, mailStart);
    // 102 now reports a start other than the one stored with the pause, and is expected to be
    // continued all the same.
    harness.processes.addProcess(102, "a later process under the same number");
    harness.processes.addProcess(201);
    // The pause is stamped sixty seconds before now, so it falls before the cooldowns set below.
    const Date pausedAt = harness.clock.now().adding(-60.0);
    const SuspendedApp mail("Mail", {101, 102}, 4096, pausedAt, {mailStart, fetchStart});
    const SuspendedApp slack("Slack", {201}, 0, pausedAt);
    const auto engine = EngineBuilder().suspended({mail, slack}).build(harness);
    const Date now = harness.clock.now();
    // Both apps are given a cooldown, so the test can show which of them resuming clears.
    EngineTestAccess::setCooldown(*engine, {{"Mail", now}, {"Slack", now}});

    // No snooze. Every stored pid is continued, unchecked: a stray SIGCONT does no harm, a
    // process left stopped does.
    engine->resume(engine->suspended()[0], 0.0);
    EXPECT_EQ(harness.processes.signals(),
              (std::vector<Signal>{{101, SIGCONT, true}, {102, SIGCONT, true}}));
    EXPECT_EQ(engine->suspended(), (std::vector<SuspendedApp>{slack}));
    // The rewrite of suspended.json runs on the executor, while the list in memory changed at
    // once.
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.readJson("suspended.json"),
              Json::parse(Json::dump(SuspendedFile::encode({slack}, {}))));
    EXPECT_FALSE(EngineTestAccess::cooldownUntil(*engine, "Mail"));
    // Resuming one app clears only that app's cooldown; the other app's is still there.
    EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Slack"), now.adding(10));
    EXPECT_TRUE(engine->snoozedUntil().empty());
    EXPECT_EQ(engine->events().front().message, "Resumed Mail");

    // Minutes absent: the settings' 15 minutes.
    engine->resumeApps({"Slack", "Zoom"}, std::nullopt);
    EXPECT_TRUE(engine->suspended().empty());
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
    EXPECT_EQ(engine->snoozedUntil(), (std::map<std::string, Date>{{"Slack", now.adding(900)}}));
    EXPECT_EQ(engine->events().front().message, "Resumed Slack · snoozed 15min");
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::info);
    // A snoozed resume also clears the app's cooldown, like the resume without a snooze above.
    EXPECT_FALSE(EngineTestAccess::cooldownUntil(*engine, "Slack"));
}

TEST(TollwardEngineEnforcementTests, ResumeAllOnAnEmptyAndAFullList) {
    {
        EngineHarness harness;
        // No pauses are stored in this engine, so the list starts empty.
        const auto engine = harness.makeEngine();
        EngineTestAccess::setCooldown(*engine, {{"Zoom", harness.clock.now()}});
        // Even with nothing to resume, the cooldowns are cleared and an empty list is saved; there
        // is just no event.
        engine->resumeAll(false);
        EXPECT_TRUE(engine->events().empty());
        EXPECT_FALSE(EngineTestAccess::cooldownUntil(*engine, "Zoom"));
        harness.executor.runUntilIdle();
        EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
    }
    // The same resume of two apps, with and without the silent flag. Silence drops only the
    // summary event and changes none of the signals or the file.
    for (const bool silent : {false, true}) {
        EngineHarness harness;
        harness.processes.addProcess(101);
        harness.processes.addProcess(201);
        const Date at = harness.clock.now();
        const auto engine = EngineBuilder()
                                .suspended({SuspendedApp("Mail", {101}, 0, at),
                                            SuspendedApp("Slack", {201}, 0, at)})
                                .build(harness);
        engine->resumeAll(silent);
        EXPECT_EQ(harness.processes.signals(),
                  (std::vector<Signal>{{101, SIGCONT, true}, {201, SIGCONT, true}}));
        EXPECT_TRUE(engine->suspended().empty());
        harness.executor.runUntilIdle();
        EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
        // The summary names a count, here two, not the apps it resumed.
        EXPECT_EQ(messages(*engine), silent ? std::vector<std::string>{}
                                            : std::vector<std::string>{"Resumed all (2)"});
    }
}

}  // namespace
}  // namespace tollward

namespace tollward {
namespace {

using testing::RealProcesses;
using testing::waitFor;

// However its start time reads now, a paused app is resumed and its list entry goes with it.
TEST(TollwardEngineEnforcementTests, ResumingNeverLeavesAPausedProcessStopped) {
    // Four ways of ending a pause, each with the event it is expected to log. Shutdown's is empty
    // because it is not checked.
    const struct {
        const char* name;
        std::function<void(TollwardEngine&)> resume;
        std::string event;
    } operations[] = {
        {"resume", [](TollwardEngine& engine) { engine.resume(engine.suspended()[0], 0.0); },
         "Resumed Sleeper"},
        {"resumeApps", [](TollwardEngine& engine) { engine.resumeApps({"Sleeper"}, 0.0); },
         "Resumed Sleeper"},
        {"resumeAll", [](TollwardEngine& engine) { engine.resumeAll(false); }, "Resumed all (1)"},
        {"shutdown", [](TollwardEngine& engine) { engine.shutdown(); }, ""},
    };
    for (const auto& operation : operations) {
        // Either `ps` times out, or it reports a start time other than the one stored with the
        // pause. In both cases the process must still be continued.
        for (const bool psTimesOut : {true, false}) {
            SCOPED_TRACE(std::string(operation.name) +
                         (psTimesOut ? ", ps timed out" : ", start time reads otherwise"));
            RealProcesses real;
            const auto engine = real.makeEngine();
            engine->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
            real.harness.executor.runUntilIdle();
            // The pause arrives by real signals, so the test polls for the stopped state for up to
            // thirty seconds.
            ASSERT_TRUE(waitFor([&real] { return real.isStopped(); }, std::chrono::seconds(30)));
            ASSERT_EQ(engine->suspended().size(), 1u);

            const std::string pid = std::to_string(real.child.pid());
            if (psTimesOut) {
                real.harness.commands.timeOut(ps);
            } else {
                // Registered only after the pause, so the pause itself reads the true start time
                // and only the resume sees the changed one.
                real.harness.commands.answer(ps, {"-o", "lstart=", "-p", pid},
                                             "Sat Mar 16 08:00:00 2024\n");
            }
            operation.resume(*engine);

            // The app runs again, and its list entry goes at once, before the executor saves the
            // empty file.
            EXPECT_TRUE(real.runsAgain());
            EXPECT_TRUE(engine->suspended().empty());
            real.harness.executor.runUntilIdle();
            EXPECT_EQ(real.harness.readJson("suspended.json"), Json::parse("[]"));
            // Shutdown's event is not checked, as its expected message is empty.
            if (!operation.event.empty()) {
                EXPECT_EQ(engine->events().front().message, operation.event);
            }
        }
    }
}

// A pause whose process table was read before watching stopped would land after the stop had
// resumed everything, and stay.
TEST(TollwardEngineEnforcementTests, APauseAnsweredJustBeforeWatchingStopsIsNotSent) {
    // stop and shutdown both end watching.
    const struct {
        const char* name;
        std::function<void(TollwardEngine&)> end;
    } endings[] = {
        {"stop", [](TollwardEngine& engine) { engine.stop(); }},
        {"shutdown", [](TollwardEngine& engine) { engine.shutdown(); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        RealProcesses real;
        const auto engine = real.makeEngine();
        engine->start();
        // The request is queued but not yet run when watching ends, so its table read and pause
        // come after the stop.
        engine->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
        ending.end(*engine);
        // Running the queue now performs the late request, which is expected to send no SIGSTOP,
        // list nothing and start no resume shell, and to log a warning instead.
        real.harness.executor.runUntilIdle();

        // 'T' is the stopped state letter. The child must not be in it.
        EXPECT_NE(real.child.state(), 'T');
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_TRUE(real.resumeShellGroups().empty());
        EXPECT_EQ(engine->events().front().message,
                  "Watching was turned off, so nothing was done to Sleeper");
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
    }
}

// Each pause starts a shell that resumes the app even if the program dies; it ends when the app
// is resumed, and an app never has more than one.
TEST(TollwardEngineEnforcementTests, AnAppHasAtMostOneResumeShellAndNoneOnceResumed) {
    const struct {
        const char* name;
        std::function<void(TollwardEngine&)> resume;
    } operations[] = {
        {"resume", [](TollwardEngine& engine) { engine.resume(engine.suspended()[0], 0.0); }},
        {"resumeApps", [](TollwardEngine& engine) { engine.resumeApps({"Sleeper"}, 0.0); }},
        {"resumeAll", [](TollwardEngine& engine) { engine.resumeAll(true); }},
        {"shutdown", [](TollwardEngine& engine) { engine.shutdown(); }},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        RealProcesses real;
        const auto engine = real.makeEngine();
        // Three rounds of pause and resume on the same engine, so a shell left from an earlier
        // round would show up later.
        for (int round = 0; round < 3; ++round) {
            // Paused twice: listed once, under one shell.
            for (int pause = 0; pause < 2; ++pause) {
                engine->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
                real.harness.executor.runUntilIdle();
                // One second apart, so the second pause falls at a later time than the first.
                real.harness.advance(1);
            }
            ASSERT_EQ(engine->suspended().size(), 1u);
            // The shell and its sleep.
            EXPECT_TRUE(waitFor(
                [&real] {
                    // One process group, made up of the shell and its sleep. Two pauses of the
                    // same app still give one shell, not two.
                    return real.resumeShellGroups().size() == 1 && real.resumeShellProcesses() == 2;
                },
                std::chrono::seconds(30)));

            operation.resume(*engine);
            // Each way of resuming, shutdown included, must end the shell and its sleep, not just
            // continue the app.
            EXPECT_TRUE(waitFor([&real] { return real.resumeShellProcesses() == 0; },
                                std::chrono::seconds(30)));
            EXPECT_TRUE(real.runsAgain());
        }
    }
}

// The descriptors this process has open.
std::size_t openDescriptors() {
    // Counts the entries in /proc/self/fd. Both counts are taken the same way, so they compare
    // fairly.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// A paused app that ends goes at the next pass with what was held for it, also a pass that
// samples nothing (off the hotspot with metered routes only): no descriptor stays open, and no
// resume shell is left to continue its pid once another process has it.
TEST(TollwardEngineEnforcementTests, APausedProcessThatEndsLeavesNoDescriptorAndNoShell) {
    // The pass that follows the app's end either samples traffic or samples nothing at all; both
    // must drop the paused app.
    for (const bool sampled : {true, false}) {
        SCOPED_TRACE(sampled ? "a pass that samples" : "a pass at home that samples nothing");
        RealProcesses real;
        const auto engine = real.makeEngine();
        // Taken before the pause, so anything the pause opens and never closes makes the later
        // count higher.
        const std::size_t before = openDescriptors();
        engine->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
        real.harness.executor.runUntilIdle();
        ASSERT_TRUE(waitFor([&real] { return real.isStopped(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(waitFor([&real] { return real.resumeShellProcesses() == 2; },
                            std::chrono::seconds(30)));

        // The paused child is ended from outside the engine, and then reaped so that its pid is
        // free to be reused.
        ASSERT_EQ(::kill(real.child.pid(), SIGKILL), 0);
        ASSERT_TRUE(real.child.waitForExit());
        // One pass is applied directly: on en0 it samples, and on en5 with these flags it samples
        // nothing.
        EngineTestAccess::apply(
            *engine, sampled ? testing::passOn("en0", true) : testing::passOn("en5", false, false));

        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_TRUE(waitFor([&real] { return real.resumeShellProcesses() == 0; },
                            std::chrono::seconds(30)));
        // Whatever the pause opened for the app has been closed by that pass.
        EXPECT_EQ(openDescriptors(), before);
    }
}

// A run killed while an app is paused leaves its resume shell behind. The next run takes the app
// over, resuming it or listing it under a shell of its own, and ends the shell left behind, which
// would otherwise continue the app once this run pauses it again.
TEST(TollwardEngineEnforcementTests, ARunAfterAKilledOneEndsTheShellItLeft) {
    // When the next run can read the start time, it resumes the app at startup. When it cannot, it
    // keeps the app paused and lists it.
    for (const bool startReadable : {true, false}) {
        SCOPED_TRACE(startReadable ? "resumed at the start" : "start time unreadable: kept paused");
        RealProcesses real;
        {
            // Gone without its clean-up, as SIGKILL would leave it.
            const auto killed = real.makeEngine();
            // This engine is dropped at the end of the block without a shutdown, so its resume
            // shell stays, as it would after SIGKILL.
            killed->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
            real.harness.executor.runUntilIdle();
            ASSERT_TRUE(waitFor([&real] { return real.isStopped(); }, std::chrono::seconds(30)));
        }
        ASSERT_TRUE(waitFor([&real] { return real.resumeShellGroups().size() == 1; },
                            std::chrono::seconds(30)));
        // The leftover shell's process group, compared below so the test can tell it apart from a
        // shell of the next run's own.
        const int leftBehind = real.resumeShellGroups()[0];
        if (!startReadable) {
            // An empty answer for the child's start time, so the next run cannot confirm that the
            // stored pid is still the same process.
            real.harness.commands.answer(SystemToolPaths::current().ps,
                                         {"-o", "lstart=", "-p", std::to_string(real.child.pid())},
                                         "");
        }

        SystemProcessSignals nextRun;
        // The next run sends real signals, where the killed run used the harness's default
        // signals.
        const auto engine = real.makeEngine(nextRun);
        EXPECT_EQ(engine->suspended().size(), startReadable ? 0u : 1u);
        // Stopped exactly when the start time was unreadable: resumed in the one case, still
        // paused in the other.
        EXPECT_NE(real.isStopped(), startReadable);
        const auto onlyOwnShell = [&real, leftBehind] {
            const auto groups = real.resumeShellGroups();
            return groups.size() == 1 && groups[0] != leftBehind &&
                   real.resumeShellProcesses() == 2;
        };
        // Once the app is resumed, the leftover shell has to be gone before a new pause starts its
        // own shell.
        if (startReadable) {
            EXPECT_TRUE(waitFor([&real] { return real.resumeShellProcesses() == 0; },
                                std::chrono::seconds(30)));
            engine->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
            real.harness.executor.runUntilIdle();
        }
        // Either way there is a single shell group in the end, it is not the one left behind, and
        // it holds two processes.
        EXPECT_TRUE(waitFor(onlyOwnShell, std::chrono::seconds(30)));

        // Shutdown resumes the app and ends the run's own shell too.
        engine->shutdown();
        EXPECT_TRUE(real.runsAgain());
        EXPECT_TRUE(waitFor([&real] { return real.resumeShellProcesses() == 0; },
                            std::chrono::seconds(30)));
    }
}

// A run killed after it started a resume shell and before it saved it leaves a file that names no
// shell. The next run finds the shell all the same, by its script, and ends it.
TEST(TollwardEngineEnforcementTests, ARunAfterOneKilledBeforeSavingItsShellEndsThatShell) {
    RealProcesses real;
    {
        const auto killed = real.makeEngine();
        killed->enforceNow({RealProcesses::app}, EnforcementAction::suspend);
        real.harness.executor.runUntilIdle();
        ASSERT_TRUE(waitFor([&real] { return real.isStopped(); }, std::chrono::seconds(30)));
    }
    ASSERT_TRUE(
        waitFor([&real] { return real.resumeShellProcesses() == 2; }, std::chrono::seconds(30)));
    // The shell's group, used below as both its pid and its group in the table line.
    const std::string shell = std::to_string(real.resumeShellGroups()[0]);
    // The file as it stood before the shell was saved, and a process table that lists the shell.
    auto saved = real.harness.readJson("suspended.json").value();
    ASSERT_EQ(saved.size(), 1u);
    // Removing the "shell" key gives the file as it stood before the shell was recorded.
    saved[0].erase("shell");
    real.harness.writeFile("suspended.json", saved.dump());
    const std::string child = std::to_string(real.child.pid());
    // The table lists the child and, as /bin/sh, the shell, both owned by the user. This is the
    // only way the next run can find the shell.
    real.harness.commands.answer(
        SystemToolPaths::current().ps, ProcessTable::psArguments,
        child + " 501 " + child + " /opt/apps/Sleeper\n" + shell + " 501 " + shell + " /bin/sh\n");

    SystemProcessSignals nextRun;
    const auto engine = real.makeEngine(nextRun);
    // The next run resumes the app, keeps no entry, and ends the unnamed shell found through the
    // table.
    EXPECT_TRUE(real.runsAgain());
    EXPECT_TRUE(engine->suspended().empty());
    EXPECT_TRUE(
        waitFor([&real] { return real.resumeShellProcesses() == 0; }, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tollward

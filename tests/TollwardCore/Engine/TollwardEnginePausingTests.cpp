#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/PauseFailure.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/FileSizeLimit.hpp"

// A namespace of its own: the tests compile in batches, where file-local names meet.
namespace tollward::pausing_tests {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

const std::string syncPath = "/opt/apps/Sync";
const std::string ps = SystemToolPaths::current().ps;

std::string startTime(std::int32_t pid) {
    return "Fri Mar 15 11:" + std::to_string(10 + pid % 50) + ":00 2024";
}

// Sync's processes, each in a group of its own, running (those not running yet start now) and
// listed by `ps`.
std::string runSync(EngineHarness& harness, const std::vector<std::int32_t>& pids) {
    std::string table;
    for (const std::int32_t pid : pids) {
        if (!harness.processes.startTime(pid)) {
            harness.processes.addProcess(pid, startTime(pid));
        }
        table += std::to_string(pid) + " 501 " + std::to_string(pid) + " " + syncPath + "\n";
    }
    harness.commands.answer(ps, ProcessTable::psArguments, table);
    return table;
}

// Over an enforce rule of 1 MiB a minute, pausing.
std::unique_ptr<TollwardEngine> pausingEngine(EngineHarness& harness) {
    return EngineBuilder()
        .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
        .build(harness);
}

// Sync breaches with the given processes, and the evaluation pauses them.
void breach(EngineHarness& harness, TollwardEngine& engine, const std::vector<std::int32_t>& pids) {
    const std::string table = runSync(harness, pids);
    EngineTestAccess::recordUsage(engine, harness.clock.now(),
                                  {{"Sync", 2 * MiB, std::set(pids.begin(), pids.end())}});
    evaluate(harness, engine, ProcessTable::parse(table));
}

// The user pauses Sync from a notification.
void request(EngineHarness& harness, TollwardEngine& engine,
             const std::vector<std::int32_t>& pids) {
    runSync(harness, pids);
    engine.enforceNow({"Sync"}, EnforcementAction::suspend);
    harness.executor.runUntilIdle();
}

// A pass of the sampling timer, with what it hands on; nothing new is sampled.
void pass(EngineHarness& harness, TollwardEngine& engine) {
    EngineTestAccess::apply(engine, passOn("en0", true, false));
    harness.executor.runUntilIdle();
}

// Who pauses Sync's processes, and how.
using PauseBy =
    std::function<void(EngineHarness&, TollwardEngine&, const std::vector<std::int32_t>&)>;
struct Asker {
    const char* name;
    PauseBy pause;
};

std::vector<Asker> askers() {
    return {{"a rule", breach}, {"the user", request}};
}

// The start time the saved file lists the pid with ("" for none), if it lists the pid.
std::optional<std::string> savedStart(const EngineHarness& harness, std::int32_t pid) {
    const auto saved = harness.readJson("suspended.json");
    if (!saved || !saved->is_array()) {
        return std::nullopt;
    }
    for (const auto& entry : *saved) {
        const auto& pids = entry["pids"];
        for (std::size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] == pid) {
                const auto& starts = entry["starts"];
                return i < starts.size() ? starts[i].get<std::string>() : "";
            }
        }
    }
    return std::nullopt;
}

bool savedWithItsStart(const EngineHarness& harness, std::int32_t pid) {
    return savedStart(harness, pid) == startTime(pid);
}

bool listed(const EngineHarness& harness, std::int32_t pid) {
    return savedStart(harness, pid).has_value();
}

// Whether a launched shell still runs that would continue the pid.
bool underARunningShell(const EngineHarness& harness, std::int32_t pid) {
    const std::string resume = "kill -CONT " + std::to_string(pid) + " ";
    for (const auto& [shell, command] : harness.processes.runningLaunches()) {
        if (command.find(resume) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A kill of the program at any instant after a stop leaves that process listed on the disk,
// with what tells it from a later holder of its pid, and under a shell that will continue it.
// Whoever asks for the pause, and also when the app's earlier pause gives way to a new shell.
TEST(TollwardEnginePausingTests, EveryStoppedProcessIsOnTheDiskAndUnderARunningShell) {
    for (const auto& asker : askers()) {
        for (const bool pausedBefore : {false, true}) {
            SCOPED_TRACE(std::string(asker.name) +
                         (pausedBefore ? ", paused before" : ", a first pause"));
            EngineHarness harness;
            const auto engine = pausingEngine(harness);
            if (pausedBefore) {
                asker.pause(harness, *engine, {301});
                harness.advance(60);
            }
            std::vector<std::int32_t> checked;
            harness.processes.onSignal([&](std::int32_t pid, int signo) {
                if (signo != SIGSTOP) {
                    return;
                }
                checked.push_back(pid);
                EXPECT_TRUE(savedWithItsStart(harness, pid)) << pid;
                EXPECT_TRUE(underARunningShell(harness, pid)) << pid;
                // Those stopped before it too.
                EXPECT_TRUE(!pausedBefore || underARunningShell(harness, 301));
            });
            asker.pause(harness, *engine, {302, 303});

            EXPECT_EQ(checked, (std::vector<std::int32_t>{302, 303}));
            EXPECT_TRUE(harness.processes.isStopped(302));
            EXPECT_TRUE(harness.processes.isStopped(303));
            // One shell for the app, which holds all of it.
            ASSERT_EQ(harness.processes.runningLaunches().size(), 1u);
            for (const std::int32_t pid : {301, 302, 303}) {
                EXPECT_EQ(underARunningShell(harness, pid), pid != 301 || pausedBefore) << pid;
            }
        }
    }
}

// Nothing is stopped before its record is on the disk: a pause waits for the write, off the
// main thread, and the stop comes once it is done.
TEST(TollwardEnginePausingTests, NothingIsStoppedBeforeTheRecordIsWritten) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    const std::string table = runSync(harness, {401});
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {401}}});
    harness.executor.holdBackgroundWork();
    EngineTestAccess::evaluate(*engine, ProcessTable::parse(table), harness.clock.now());
    harness.executor.runUntilIdle();

    EXPECT_TRUE(harness.processes.signals().empty());
    EXPECT_TRUE(harness.processes.launches().empty());
    EXPECT_FALSE(harness.hasFile("suspended.json"));
    EXPECT_TRUE(engine->suspended().empty());

    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(harness.processes.isStopped(401));
    EXPECT_EQ(engine->suspended().size(), 1u);
}

// A pause that cannot be made safe stops nothing, and the user is told which app goes on using
// data and why, with the menu-bar alert; the app is tried again after its cool-down.
TEST(TollwardEnginePausingTests, APauseThatCannotBeMadeSafeStopsNothingAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void(EngineHarness&)> goWrong;
        PauseFailure failure;
    } cases[] = {
        {"the disk is full", {}, PauseFailure::unrecorded("File too large")},
        {"no shell can start", [](EngineHarness& harness) { harness.processes.failLaunches(); },
         PauseFailure::noResume()},
        {"the start time cannot be read",
         [](EngineHarness& harness) {
             harness.commands.answer(ps, {"-o", "lstart=,comm=", "-p", "501"}, "");
         },
         PauseFailure::unidentified()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        std::optional<FileSizeLimit> fullDisk;
        if (c.goWrong) {
            c.goWrong(harness);
        } else {
            fullDisk.emplace(1);
        }
        breach(harness, *engine, {501});

        EXPECT_FALSE(harness.processes.isStopped(501));
        EXPECT_TRUE(harness.processes.runningLaunches().empty());
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_EQ(eventMessages(*engine), Strings{c.failure.message("Sync")});
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
        EXPECT_EQ(harness.notifier.plans(),
                  std::vector{NotificationComposer::pauseFailedPlan("Sync", c.failure)});
        EXPECT_EQ(engine->liveness().triggerCount, 1);
        EXPECT_EQ(engine->lastAlert(),
                  (MenuPresentation::AlertBadge{"Sync", 2 * MiB, harness.clock.now(), true}));
        EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Sync", 60, harness.clock.now()),
                  2 * MiB);

        // The user's own request is answered each time.
        request(harness, *engine, {501});
        EXPECT_FALSE(harness.processes.isStopped(501));
        EXPECT_EQ(eventMessages(*engine).size(), 2u);
        EXPECT_EQ(engine->events().front().message, c.failure.message("Sync"));
        EXPECT_EQ(harness.notifier.plans().size(), 2u);
    }
}

// Attempts that fail alike are told once: one event, one notification, one alert. Another
// reason is told again; once there is room the app is paused at its next breach after the
// cool-down, and a later failure is told again.
TEST(TollwardEnginePausingTests, AFullDiskIsToldOnceAndThePauseComesWithRoom) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    FileSizeLimit fullDisk(1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        breach(harness, *engine, {601});
        harness.advance(10);
    }
    EXPECT_FALSE(harness.processes.isStopped(601));
    EXPECT_EQ(eventMessages(*engine),
              Strings{"Sync could not be paused and goes on using data. Its pause could not be "
                      "recorded on the disk (File too large). Make room on the disk, or let "
                      "Tollward write to its state folder, so that it can be paused."});
    EXPECT_EQ(harness.notifier.plans().size(), 1u);
    EXPECT_EQ(harness.notifier.plans()[0].title, "Sync could not be paused");
    EXPECT_EQ(engine->liveness().triggerCount, 1);
    const std::string failure = "cannot save " +
                                (harness.directory.path() / "suspended.json").string() +
                                ": File too large; the file is left as it was";
    EXPECT_EQ(harness.log.sink().messages("storage"), Strings{failure});

    fullDisk.lift();
    harness.processes.failLaunches();
    breach(harness, *engine, {601});
    EXPECT_FALSE(harness.processes.isStopped(601));
    EXPECT_EQ(engine->events().front().message, PauseFailure::noResume().message("Sync"));
    EXPECT_EQ(harness.notifier.plans().size(), 2u);

    harness.processes.failLaunches(false);
    harness.advance(9);
    breach(harness, *engine, {601});
    EXPECT_FALSE(harness.processes.isStopped(601));
    harness.advance(1);
    breach(harness, *engine, {601});
    EXPECT_TRUE(harness.processes.isStopped(601));
    EXPECT_TRUE(savedWithItsStart(harness, 601));

    harness.advance(10);
    harness.processes.failLaunches();
    breach(harness, *engine, {601, 602});
    EXPECT_FALSE(harness.processes.isStopped(602));
    EXPECT_EQ(engine->events().front().message, PauseFailure::noResume().message("Sync"));
}

// Sync's processes breach again, and the record of their pause is held on its way to the disk.
void breachWhileTheWriteIsHeld(EngineHarness& harness, TollwardEngine& engine,
                               const std::vector<std::int32_t>& pids) {
    const std::string table = runSync(harness, pids);
    EngineTestAccess::recordUsage(engine, harness.clock.now(),
                                  {{"Sync", 2 * MiB, std::set(pids.begin(), pids.end())}});
    harness.executor.holdBackgroundWork();
    EngineTestAccess::evaluate(engine, ProcessTable::parse(table), harness.clock.now());
    harness.executor.runUntilIdle();
}

void releaseTheWrite(EngineHarness& harness) {
    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
}

// A pause on its way yields to whatever the user or the settings decide while its record is
// written: nothing of it is stopped, no shell of it is left and the record goes without it.
TEST(TollwardEnginePausingTests, APauseOnItsWayYieldsToEveryLaterDecision) {
    using Decide = std::function<void(TollwardEngine&)>;
    const struct {
        const char* name;
        Decide decide;
        bool yields;
        // The app's earlier pause ends with it.
        bool resumesTheApp;
    } decisions[] = {
        {"nothing decided", {}, false, false},
        {"the app resumed by name", [](auto& e) { e.resumeApps({"Sync"}, 0.0); }, true, true},
        {"snoozed", [](auto& e) { e.snooze("Sync"); }, true, false},
        {"set to never limit",
         [](auto& e) {
             e.editSettings([](auto& s) { s.appPolicies.set(AppPolicy::never, "Sync"); });
         },
         true, false},
        {"its rule deleted", [](auto& e) { e.editSettings([](auto& s) { s.setRules({}); }); }, true,
         false},
        {"its rule's level lowered",
         [](auto& e) {
             e.editSettings([](auto& s) {
                 auto rules = s.rules();
                 rules.front().level = ActionLevel::notify;
                 s.setRules(rules);
             });
         },
         true, false},
        {"the action set to warn",
         [](auto& e) {
             e.editSettings([](auto& s) { s.enforcementAction = EnforcementAction::warn; });
         },
         true, false},
        {"another profile", [](auto& e) { e.addProfile("Trip"); }, true, false},
        {"watching stopped", [](auto& e) { e.stop(); }, true, true},
    };
    for (const auto& d : decisions) {
        SCOPED_TRACE(d.name);
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        breach(harness, *engine, {301});
        ASSERT_TRUE(harness.processes.isStopped(301));
        harness.advance(10);
        breachWhileTheWriteIsHeld(harness, *engine, {301, 302});
        if (d.decide) {
            d.decide(*engine);
        }
        releaseTheWrite(harness);

        EXPECT_EQ(harness.processes.isStopped(302), !d.yields);
        EXPECT_EQ(underARunningShell(harness, 302), !d.yields);
        EXPECT_EQ(listed(harness, 302), !d.yields);
        EXPECT_EQ(harness.processes.isStopped(301), !d.resumesTheApp);
        EXPECT_EQ(listed(harness, 301), !d.resumesTheApp);
        EXPECT_EQ(harness.processes.runningLaunches().empty(), d.resumesTheApp);
    }
}

// What a paused process sent between the pass's sample and its stop is counted after the
// step-in cleared the app's usage: it is no new breach, however late it comes. A new process of
// the app still is.
TEST(TollwardEnginePausingTests, APausedAppsLateBytesAreNoNewBreach) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    breach(harness, *engine, {501});
    ASSERT_TRUE(harness.processes.isStopped(501));
    for (int pass = 0; pass < 3; ++pass) {
        harness.advance(11);
        breach(harness, *engine, {501});
    }
    EXPECT_EQ(acceptedSignals(harness.processes), Strings{"SIGSTOP 501"});
    EXPECT_EQ(harness.readJson("enforcement-history.json").value()["records"].size(), 1u);
    EXPECT_EQ(harness.notifier.plans().size(), 1u);
    EXPECT_EQ(engine->events().size(), 1u);
    EXPECT_EQ(harness.processes.launches().size(), 1u);

    harness.advance(11);
    breach(harness, *engine, {501, 502});
    EXPECT_EQ(acceptedSignals(harness.processes), (Strings{"SIGSTOP 501", "SIGSTOP 502"}));
    ASSERT_EQ(engine->suspended().size(), 1u);
    EXPECT_EQ(engine->suspended()[0].pids, (std::vector<std::int32_t>{501, 502}));
}

// However often an app is paused, and by whom, it is listed once and no process of it twice;
// resuming it continues every process, lists nothing and leaves no shell.
TEST(TollwardEnginePausingTests, AnAppIsListedOnceHoweverOftenItIsPaused) {
    const auto ruleOnItsWayThenUser = [](EngineHarness& harness, TollwardEngine& engine,
                                         const std::vector<std::int32_t>& pids) {
        breachWhileTheWriteIsHeld(harness, engine, pids);
        engine.enforceNow({"Sync"}, EnforcementAction::suspend);
        releaseTheWrite(harness);
    };
    const struct {
        const char* name;
        PauseBy first;
        PauseBy second;
    } orders[] = {
        {"the user twice", request, request},
        {"a rule, then the user", breach, request},
        {"the user, then a rule", request, breach},
        {"the user while a rule's pause is on its way", ruleOnItsWayThenUser, request},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        order.first(harness, *engine, {701});
        harness.advance(11);
        order.second(harness, *engine, {701, 702});

        ASSERT_EQ(engine->suspended().size(), 1u);
        EXPECT_EQ(engine->suspended()[0].pids, (std::vector<std::int32_t>{701, 702}));
        const auto saved = harness.readJson("suspended.json").value();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]["pids"], (std::vector<int>{701, 702}));
        EXPECT_EQ(acceptedSignals(harness.processes), (Strings{"SIGSTOP 701", "SIGSTOP 702"}));
        EXPECT_EQ(harness.processes.runningLaunches().size(), 1u);

        engine->resume(engine->suspended()[0], 0.0);
        harness.executor.runUntilIdle();
        EXPECT_FALSE(harness.processes.isStopped(701));
        EXPECT_FALSE(harness.processes.isStopped(702));
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
        EXPECT_TRUE(harness.processes.runningLaunches().empty());
    }
}

// A process that ended after the table was read, its pid taken by another program of the user
// before its identity was read, is neither stopped nor listed, whoever asks.
TEST(TollwardEnginePausingTests, AProcessThatTookAnAppsPidIsNeverStopped) {
    for (const auto& asker : askers()) {
        for (const bool reused : {false, true}) {
            SCOPED_TRACE(std::string(asker.name) + (reused ? ", pid reused" : ", the app's own"));
            EngineHarness harness;
            const auto engine = pausingEngine(harness);
            if (reused) {
                harness.commands.answer(ps, {"-o", "lstart=,comm=", "-p", "801"},
                                        startTime(801) + " /usr/bin/sleep\n");
            }
            asker.pause(harness, *engine, {801});

            EXPECT_EQ(harness.processes.isStopped(801), !reused);
            EXPECT_EQ(engine->suspended().empty(), reused);
            EXPECT_EQ(listed(harness, 801), !reused);
            EXPECT_EQ(harness.processes.launches().empty(), reused);
            EXPECT_EQ(engine->events().empty(), reused);
        }
    }
}

// The pid of the one resume shell that runs; 0 when none does.
std::int32_t runningShell(const EngineHarness& harness) {
    const auto running = harness.processes.runningLaunches();
    return running.size() == 1 ? running.begin()->first : 0;
}

// The paused list says what is stopped: a paused process that runs again, whoever continued it,
// is unlisted at the next pass, and its app is watched again. Until then its late bytes are no
// new breach; after the cool-down its next breach is stepped in on, and the earlier pause counts
// towards the loop breaker.
TEST(TollwardEnginePausingTests, APausedProcessThatRunsAgainIsUnlistedAndWatchedAgain) {
    const struct {
        const char* name;
        std::function<void(EngineHarness&)> continueIt;
    } continuers[] = {
        {"its resume shell, whose wait is over",
         [](EngineHarness& harness) {
             const std::int32_t shell = runningShell(harness);
             harness.processes.continueFromOutside(501);
             harness.processes.endProcess(shell);
         }},
        {"a kill -CONT from a terminal",
         [](EngineHarness& harness) { harness.processes.continueFromOutside(501); }},
    };
    for (const auto& c : continuers) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        breach(harness, *engine, {501});
        ASSERT_TRUE(harness.processes.isStopped(501));
        harness.advance(11);
        pass(harness, *engine);
        breach(harness, *engine, {501});
        EXPECT_EQ(acceptedSignals(harness.processes), Strings{"SIGSTOP 501"});
        ASSERT_EQ(engine->suspended().size(), 1u);

        c.continueIt(harness);
        pass(harness, *engine);
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
        EXPECT_TRUE(harness.processes.runningLaunches().empty());
        EXPECT_TRUE(harness.processes.held().empty());
        EXPECT_FALSE(harness.processes.isStopped(501));

        breach(harness, *engine, {501});
        EXPECT_EQ(acceptedSignals(harness.processes), (Strings{"SIGSTOP 501", "SIGSTOP 501"}));
        EXPECT_TRUE(listed(harness, 501));
        EXPECT_TRUE(underARunningShell(harness, 501));
        EXPECT_EQ(EngineTestAccess::enforcementHistory(*engine).count("Sync", harness.clock.now()),
                  2u);
    }
}

// The ask of a breach goes out as the batch lets it go, 5 s on.
void askWithTheBatch(EngineHarness& harness, TollwardEngine& engine) {
    harness.advance(5);
    evaluate(harness, engine, {});
}

// At a level that only asks, the user's own Pause stops an app again once what it paused runs
// again, and the app's next breach after the cool-down asks again.
TEST(TollwardEnginePausingTests, AnAppThatRunsAgainIsAskedAboutAndPausedByTheUserAgain) {
    EngineHarness harness;
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::ask)}))
                            .build(harness);
    breach(harness, *engine, {501});
    askWithTheBatch(harness, *engine);
    EXPECT_EQ(engine->events().front().message, "Sync used 2.0 MB in 1min");
    request(harness, *engine, {501});
    ASSERT_TRUE(harness.processes.isStopped(501));

    harness.processes.continueFromOutside(501);
    pass(harness, *engine);
    request(harness, *engine, {501});
    EXPECT_EQ(acceptedSignals(harness.processes), (Strings{"SIGSTOP 501", "SIGSTOP 501"}));
    ASSERT_EQ(engine->suspended().size(), 1u);

    harness.processes.continueFromOutside(501);
    pass(harness, *engine);
    const std::size_t events = engine->events().size();
    harness.advance(300);
    breach(harness, *engine, {501});
    askWithTheBatch(harness, *engine);
    ASSERT_EQ(engine->events().size(), events + 1);
    EXPECT_EQ(engine->events().front().message, "Sync used 2.0 MB in 1min");
}

// A pause ends when it is due by the program's clock, also when no shell fired: the shell's wait
// counts only time awake, and a sleep of the machine moves the clock on. Its processes are
// continued, unlisted and its shell ended, at the first pass after it is due.
TEST(TollwardEnginePausingTests, APauseEndsWhenDueByTheClockThoughNoShellFired) {
    for (const bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "across a sleep" : "awake");
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        breach(harness, *engine, {501, 502});
        const std::int32_t shell = runningShell(harness);
        ASSERT_NE(shell, 0);
        harness.advance(1799);
        pass(harness, *engine);
        EXPECT_EQ(engine->suspended().size(), 1u);

        if (asleep) {
            harness.clock.shift(2400);
        } else {
            harness.advance(1);
        }
        pass(harness, *engine);
        EXPECT_EQ(acceptedSignals(harness.processes),
                  (Strings{"SIGSTOP 501", "SIGSTOP 502", "SIGCONT 501", "SIGCONT 502"}));
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
        EXPECT_EQ(harness.processes.endedLaunches(), std::vector<std::int32_t>{shell});
        EXPECT_TRUE(harness.processes.held().empty());
    }
}

// A clock set back during a pause keeps what is left of it: a shell that replaces the app's
// waits the rest, and the pause ends when that is over, not a whole pause after the step.
TEST(TollwardEnginePausingTests, AClockSetBackKeepsWhatIsLeftOfAPause) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    breach(harness, *engine, {501, 502});
    harness.advance(60);
    pass(harness, *engine);
    harness.clock.shift(-7200);
    harness.processes.endProcess(501);
    pass(harness, *engine);

    const auto running = harness.processes.runningLaunches();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_THAT(running.begin()->second,
                ::testing::EndsWith(" -c sleep 1740; kill -CONT 502 2>/dev/null"));
    EXPECT_EQ(harness.readJson("suspended.json").value()[0]["at"],
              harness.clock.now().adding(-60).secondsSince2001());

    harness.advance(1739);
    pass(harness, *engine);
    EXPECT_TRUE(harness.processes.isStopped(502));
    harness.advance(1);
    pass(harness, *engine);
    EXPECT_FALSE(harness.processes.isStopped(502));
    EXPECT_TRUE(engine->suspended().empty());
}

// A process that runs another program by the time of its stop is not the app's: an exec keeps
// the start time, so the executable is checked at the stop too.
TEST(TollwardEnginePausingTests, AProcessThatRanAnotherProgramByItsStopIsNotStopped) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    breachWhileTheWriteIsHeld(harness, *engine, {801, 802});
    harness.commands.answer(ps, {"-o", "lstart=,comm=", "-p", "801"},
                            startTime(801) + " /usr/bin/sleep\n");
    releaseTheWrite(harness);

    EXPECT_EQ(acceptedSignals(harness.processes), Strings{"SIGSTOP 802"});
    ASSERT_EQ(engine->suspended().size(), 1u);
    EXPECT_EQ(engine->suspended()[0].pids, std::vector<std::int32_t>{802});
    EXPECT_FALSE(listed(harness, 801));
    EXPECT_FALSE(underARunningShell(harness, 801));
}

// Ways a pause ends: each continues what the paused list names.
struct Ender {
    const char* name;
    std::function<void(EngineHarness&, TollwardEngine&)> end;
};

std::vector<Ender> enders() {
    return {
        {"its end",
         [](EngineHarness& harness, TollwardEngine& engine) {
             harness.advance(Enforcer::autoResumeSeconds);
             pass(harness, engine);
         }},
        {"Resume", [](auto&, TollwardEngine& e) { e.resume(e.suspended().front(), 0.0); }},
        {"Resume all", [](auto&, TollwardEngine& e) { e.resumeAll(false); }},
        {"quit", [](auto&, TollwardEngine& e) { e.shutdown(); }},
    };
}

// A pause that finds one of the app's processes stopped by someone else (a job suspended in its
// terminal, a debugger) leaves it to them: it is neither stopped nor listed, so neither the
// pause's shell, its end, Resume, Resume all nor quitting continues it, nor, should the program
// be killed during the pause, the record and the shell it leaves. What the program stopped
// itself stays listed, also where a later pause of the app finds it stopped, and is continued.
TEST(TollwardEnginePausingTests, AProcessStoppedBySomeoneElseIsLeftToThem) {
    const struct {
        const char* name;
        // Sync quit twice within the hour, under the action to quit: the loop breaker pauses.
        bool loopBreaker;
        // Paused by a rule before, and stopped by the time of this pause.
        std::vector<std::int32_t> pausedBefore;
        PauseBy pause;
    } paths[] = {
        {"a rule", false, {}, breach},
        {"the loop breaker", true, {}, breach},
        {"the user from a notification", false, {}, request},
        {"a rule, the app paused before", false, {501}, breach},
        {"the user, the app paused before", false, {501}, request},
    };
    // 502 is stopped by someone else before the pause; 503 runs.
    const std::int32_t theirs = 502;
    for (const auto& path : paths) {
        for (const auto& ender : enders()) {
            SCOPED_TRACE(std::string(path.name) + ", ended by " + ender.name);
            EngineHarness harness;
            const Date now = harness.clock.now();
            EnforcementHistory history;
            if (path.loopBreaker) {
                for (const double ago : {600.0, 300.0}) {
                    history.record("Sync", MiB, now.adding(-ago), EnforcementAction::terminate,
                                   "1min", false, EnforcementHistory::Kind::enforced);
                }
            }
            const auto engine =
                EngineBuilder()
                    .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)},
                                                path.loopBreaker ? EnforcementAction::terminate
                                                                 : EnforcementAction::suspend))
                    .enforcementHistory(history)
                    .build(harness);
            if (!path.pausedBefore.empty()) {
                breach(harness, *engine, path.pausedBefore);
                harness.advance(11);
            }
            harness.processes.addProcess(theirs, startTime(theirs));
            harness.processes.stopFromOutside(theirs);
            harness.processes.onSignal([&](std::int32_t, int) {
                EXPECT_FALSE(listed(harness, theirs));
                EXPECT_FALSE(underARunningShell(harness, theirs));
            });
            std::vector<std::int32_t> all = path.pausedBefore;
            all.insert(all.end(), {theirs, 503});
            path.pause(harness, *engine, all);

            std::vector<std::int32_t> ours = path.pausedBefore;
            ours.push_back(503);
            Strings stops;
            for (const std::int32_t pid : ours) {
                stops.push_back("SIGSTOP " + std::to_string(pid));
            }
            EXPECT_EQ(acceptedSignals(harness.processes), stops);
            ASSERT_EQ(engine->suspended().size(), 1u);
            EXPECT_EQ(engine->suspended()[0].pids, ours);
            EXPECT_FALSE(listed(harness, theirs));
            EXPECT_FALSE(underARunningShell(harness, theirs));
            for (const std::int32_t pid : ours) {
                EXPECT_TRUE(harness.processes.isStopped(pid)) << pid;
                EXPECT_TRUE(savedWithItsStart(harness, pid)) << pid;
                EXPECT_TRUE(underARunningShell(harness, pid)) << pid;
            }

            ender.end(harness, *engine);
            harness.executor.runUntilIdle();
            EXPECT_TRUE(harness.processes.isStopped(theirs));
            for (const std::int32_t pid : ours) {
                EXPECT_FALSE(harness.processes.isStopped(pid)) << pid;
            }
            EXPECT_TRUE(engine->suspended().empty());
            EXPECT_TRUE(harness.processes.runningLaunches().empty());
        }
    }
}

// A pause whose every process someone else stopped by the time of its stop (before the pause, or
// while it was on its way) pauses nothing, and says that it left the app to them: in the Log, and
// to the user who asked for it in a notification too. One whose processes all ended by then says
// so as a failed step-in, or for the user's not at all.
TEST(TollwardEnginePausingTests, APauseThatFindsOnlyProcessesStoppedBySomeoneElsePausesNothing) {
    const struct {
        Asker asker;
        Strings leftEvents;
        std::vector<NotificationPlan> leftPlans;
        Strings endedEvents;
    } cases[] = {
        {askers()[0],
         {"Sync used 2.0 MB in 1min → left alone (already stopped by someone else)"},
         {},
         {"Sync used 2.0 MB in 1min → action failed (no permission)"}},
        {askers()[1],
         {"Sync → left alone (already stopped by someone else)"},
         {NotificationComposer::leftToOthersPlan("Sync")},
         {}},
    };
    const struct {
        const char* name;
        bool stopped;
        bool onItsWay;
    } whens[] = {
        {"stopped before", true, false},
        {"stopped on its way", true, true},
        {"ended on its way", false, true},
    };
    for (const auto& c : cases) {
        for (const auto& when : whens) {
            SCOPED_TRACE(std::string(c.asker.name) + ", " + when.name);
            const bool stopped = when.stopped;
            EngineHarness harness;
            const auto engine = pausingEngine(harness);
            runSync(harness, {601});
            if (!when.onItsWay) {
                harness.processes.stopFromOutside(601);
            }
            harness.executor.holdBackgroundWork();
            c.asker.pause(harness, *engine, {601});
            if (stopped && when.onItsWay) {
                harness.processes.stopFromOutside(601);
            } else if (!stopped) {
                harness.processes.endProcess(601);
            }
            releaseTheWrite(harness);

            EXPECT_TRUE(acceptedSignals(harness.processes).empty());
            EXPECT_TRUE(engine->suspended().empty());
            EXPECT_FALSE(listed(harness, 601));
            EXPECT_TRUE(harness.processes.runningLaunches().empty());
            EXPECT_EQ(eventMessages(*engine), stopped ? c.leftEvents : c.endedEvents);
            EXPECT_EQ(harness.notifier.plans(),
                      stopped ? c.leftPlans : std::vector<NotificationPlan>{});
            EXPECT_EQ(harness.processes.isStopped(601), stopped);
        }
    }
}

TEST(TollwardEnginePausingTests, ARuleTellsOnceThatItLeftAnAppToWhoeverStoppedIt) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    runSync(harness, {601});
    harness.processes.stopFromOutside(601);
    breach(harness, *engine, {601});
    // Past the cool-down, the rule finds Sync over it again.
    harness.advance(11);
    breach(harness, *engine, {601});

    EXPECT_EQ(eventMessages(*engine),
              Strings{"Sync used 2.0 MB in 1min → left alone (already stopped by someone else)"});
    EXPECT_TRUE(engine->suspended().empty());
    EXPECT_TRUE(harness.processes.isStopped(601));
}

TEST(TollwardEnginePausingTests, ThePauseOfAnAppPausedBeforeIsNoWordOfAnotherStoppedProcess) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    request(harness, *engine, {601});
    ASSERT_TRUE(listed(harness, 601));
    const Strings before = eventMessages(*engine);
    runSync(harness, {601, 602});
    harness.processes.stopFromOutside(602);
    request(harness, *engine, {601, 602});

    EXPECT_EQ(eventMessages(*engine), before);
    EXPECT_TRUE(harness.notifier.plans().empty());
    EXPECT_TRUE(listed(harness, 601));
    EXPECT_FALSE(listed(harness, 602));
    EXPECT_TRUE(harness.processes.isStopped(602));
}

}  // namespace
}  // namespace tollward::pausing_tests

/*
 * Tests how the engine's evaluation turns recorded per-app usage into warnings, quits, pauses or
 * protection. Each test builds an engine with EngineBuilder and rules from settingsWithRules, adds
 * processes to the harness's fake, and records usage through EngineTestAccess. It then calls
 * evaluate with a process table parsed from psLine text. The harness clock is advanced between
 * evaluations, so cooldowns, quit graces, held warnings and in-process resumes come due. Results
 * are read from the events (newest first), the signals the fake accepted, the notifier's plans,
 * and the JSON files the engine saves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/support/EngineBuilder.hpp"

namespace tollward {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// The executable path that the tests' process tables use for Sync's processes.
const std::string syncPath = "/Applications/Sync.app/Contents/MacOS/Sync";

// One `ps` row: pid, uid, process group and command, separated by spaces and ending in a newline,
// in the same layout the engine's table parser reads.
std::string psLine(std::int32_t pid, std::uint32_t uid, std::int32_t pgid,
                   const std::string& command) {
    return std::to_string(pid) + " " + std::to_string(uid) + " " + std::to_string(pgid) + " " +
           command + "\n";
}

// A process of the user in a group of its own.
std::string psLine(std::int32_t pid, const std::string& command) {
    // Uid 501, not 0, so the process does not count as a root process, and it leads its own group.
    return psLine(pid, 501, pid, command);
}

// Pads a one-digit minute with a zero, so 3 gives ":03" and 12 gives ":12". Each test instance
// gets a distinct, sortable start.
std::string startTime(int minute) {
    return "Fri Mar 15 12:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) +
           ":00 2024";
}

// Sync restarts after every quit, and each new instance soon moves 2 MiB within a minute.
TEST(TollwardEngineEvaluationTests, AnAppThatKeepsComingBackIsPausedFromItsThirdEnforcement) {
    EngineHarness harness;
    // A one-minute, 1 MiB rule that steps in, with quitting as the chosen action.
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)},
                                                        EnforcementAction::terminate))
                            .build(harness);
    const Date start = harness.clock.now();
    // Seconds after the start at which each instance breaches: three within minutes, a fourth
    // ten minutes after the first loop-breaker notice, a fifth an hour after it.
    const double rounds[] = {0, 60, 120, 720, 3720};
    // Pids start at 4101, and each one's start minute is its pid less 4100, so 4103 starts at
    // minute 3.
    std::int32_t pid = 4101;
    for (const double at : rounds) {
        // Moves the clock to the round's absolute time rather than by a fixed step, so the timers
        // between rounds fire.
        harness.advance(start.adding(at).secondsSince(harness.clock.now()));
        harness.processes.addProcess(pid, startTime(pid - 4100));
        const auto table = processTable(harness, psLine(pid, syncPath));
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {pid}}});
        evaluate(harness, *engine, table);
        // After each enforcement, the usage that triggered it is no longer counted in the
        // one-minute window.
        EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Sync", 60, harness.clock.now()), 0u);
        ++pid;
    }

    // Quit twice; from then on paused. Each quit process ended, so no force-quit followed.
    EXPECT_EQ(
        acceptedSignals(harness.processes),
        (Strings{"SIGTERM 4101", "SIGTERM 4102", "SIGSTOP 4103", "SIGSTOP 4104", "SIGSTOP 4105"}));

    // 2 MiB prints as "2.0 MB", since the figure is in units of 1024 × 1024 bytes.
    const std::string base = "Sync used 2.0 MB in 1min → ";
    EXPECT_EQ(eventMessages(*engine),
              (Strings{base + "退出", base + "退出", base + "暂停（可恢复） (kill loop breaker)",
                       base + "暂停（可恢复） (kill loop breaker)",
                       base + "暂停（可恢复） (kill loop breaker)"}));
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::enforced);

    const auto history = harness.readJson("enforcement-history.json").value();
    // Five records, one for each enforcement. Only the third and later ones carry the loop-breaker
    // flag.
    ASSERT_EQ(history["records"].size(), 5u);
    const Strings actions{"terminate", "terminate", "suspend", "suspend", "suspend"};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& record = history["records"][i];
        EXPECT_EQ(record["app"], "Sync");
        EXPECT_EQ(record["at"], start.adding(rounds[i]).secondsSince2001());
        EXPECT_EQ(record["bytes"], 2 * MiB);
        EXPECT_EQ(record["action"], actions[i]);
        EXPECT_EQ(record["ruleLabel"], "1min");
        EXPECT_EQ(record["kind"], "enforced");
        EXPECT_EQ(record.contains("loopBreaker"), i >= 2);
        if (i >= 2) {
            EXPECT_EQ(record["loopBreaker"], true);
        }
    }
    // The last notice time is the fifth round. The fourth round, within the hour, sent no new
    // notice.
    EXPECT_EQ(history["lastNoticeAt"]["Sync"], start.adding(3720).secondsSince2001());

    // One entry for the app, still naming every instance that is stopped.
    const auto suspended = harness.readJson("suspended.json").value();
    // One entry for the app. Each pause adds its pid and start to the existing entry instead of
    // adding a second entry.
    ASSERT_EQ(suspended.size(), 1u);
    EXPECT_EQ(suspended[0]["app"], "Sync");
    EXPECT_EQ(suspended[0]["pids"], (std::vector<int>{4103, 4104, 4105}));
    EXPECT_EQ(suspended[0]["starts"], (Strings{startTime(3), startTime(4), startTime(5)}));
    // The entry's time is that of the latest pause.
    EXPECT_EQ(suspended[0]["at"], start.adding(3720).secondsSince2001());
    EXPECT_EQ(engine->suspended().size(), 1u);
    // One launch per pause. The first one's script continues only 4103, the only process paused at
    // that point.
    ASSERT_EQ(harness.processes.launches().size(), 3u);
    EXPECT_EQ(harness.processes.launches()[0].arguments,
              (Strings{"-c", "sleep 1800; kill -CONT 4103 2>/dev/null"}));

    // Stopped twice, then one notice, none ten minutes later, and one again after the hour.
    const auto budget = engine->budgetStatus();
    // Two quit plans, then a loop-breaker notice at three instances totalling 6 MiB (3 × 2 MiB),
    // and at five totalling 10 MiB (5 × 2 MiB).
    EXPECT_EQ(harness.notifier.plans(),
              (std::vector<NotificationPlan>{
                  NotificationComposer::enforcedPlan("Sync", 2 * MiB, "1min",
                                                     EnforcementAction::terminate),
                  NotificationComposer::enforcedPlan("Sync", 2 * MiB, "1min",
                                                     EnforcementAction::terminate),
                  NotificationComposer::loopBreakerPlan("Sync", 3, 6 * MiB, budget),
                  NotificationComposer::loopBreakerPlan("Sync", 5, 10 * MiB, budget),
              }));
    EXPECT_EQ(harness.notifier.plans()[2].title, "Sync keeps coming back");
    EXPECT_EQ(engine->liveness().triggerCount, 5);
    // The alert badge shows the latest trigger, from the fifth round, and it is marked unread.
    EXPECT_EQ(engine->lastAlert(),
              (MenuPresentation::AlertBadge{"Sync", 2 * MiB, start.adding(3720), true}));
}

TEST(TollwardEngineEvaluationTests, WithPauseChosenTheLoopBreakerOnlyChangesTheWording) {
    EngineHarness harness;
    const Date now = harness.clock.now();
    EnforcementHistory history;
    // Two earlier pauses, ten and five minutes ago. The pause made in this test is the third one
    // within the window, so it counts as a loop breaker.
    for (const double ago : {600.0, 300.0}) {
        history.record("Sync", MiB, now.adding(-ago), EnforcementAction::suspend, "1min", false,
                       EnforcementHistory::Kind::enforced);
    }
    // Pausing is already the default action here, so the loop breaker changes only the wording of
    // the event and the title of the notice.
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
                            .enforcementHistory(history)
                            .build(harness);
    harness.processes.addProcess(4101);
    EngineTestAccess::recordUsage(*engine, now, {{"Sync", 2 * MiB, {4101}}});
    evaluate(harness, *engine, processTable(harness, psLine(4101, syncPath)));

    EXPECT_EQ(acceptedSignals(harness.processes), Strings{"SIGSTOP 4101"});
    EXPECT_EQ(engine->events().front().message,
              "Sync used 2.0 MB in 1min → 暂停（可恢复） (kill loop breaker)");
    // Index 2 is the new record, after the two from the seeded history.
    EXPECT_EQ(harness.readJson("enforcement-history.json").value()["records"][2]["loopBreaker"],
              true);
    ASSERT_EQ(harness.notifier.plans().size(), 1u);
    EXPECT_EQ(harness.notifier.plans()[0].title, "Sync keeps coming back");
}

TEST(TollwardEngineEvaluationTests, AQuitIsForcedAfterItsGraceOnlyWhileTheStartTimeMatches) {
    struct Case {
        const char* name;
        bool ignoresQuit;
        bool pidReused;
        Strings signals;
    };
    // A force-quit follows only if the same process is still running under that pid. When the pid
    // has been reused, whether the first process left or not, only the first SIGTERM is sent.
    const Case cases[] = {
        {"still running", true, false, {"SIGTERM 4200", "SIGKILL 4200"}},
        // Its identity was read before SIGTERM ended it, so the newcomer is not mistaken for it.
        {"quit, pid reused", false, true, {"SIGTERM 4200"}},
        {"running, pid reused", true, true, {"SIGTERM 4200"}},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder()
                                .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)},
                                                            EnforcementAction::terminate))
                                .build(harness);
        harness.processes.addProcess(4200, startTime(1));
        if (c.ignoresQuit) {
            harness.processes.ignoreTerminate(4200);
        }
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {4200}}});
        evaluate(harness, *engine, processTable(harness, psLine(4200, syncPath)));

        // 4.9 seconds is still within the five-second grace, so only SIGTERM has been sent so far.
        harness.advance(4.9);
        if (c.pidReused) {
            harness.processes.endProcess(4200);
            // The pid goes to a newcomer with a different start just before the grace runs out.
            harness.processes.addProcess(4200, startTime(2));
        }
        EXPECT_EQ(acceptedSignals(harness.processes), Strings{"SIGTERM 4200"}) << c.name;
        harness.advance(0.1);
        EXPECT_EQ(acceptedSignals(harness.processes), c.signals) << c.name;
        // 4200 is alive only when a newcomer holds it; the original process was either killed or
        // had already quit.
        EXPECT_EQ(harness.processes.isAlive(4200), c.pidReused) << c.name;
    }
}

// Every row breaches a 60 s rule set to step in; pausing is the chosen action.
TEST(TollwardEngineEvaluationTests, ProtectedProcessesAreNeverSignalled) {
    // The program's own pid as the recorder reports it. Its parent is given as 4000 through the
    // `ps` answer below.
    const auto self = testing::RecordingProcessSignals::programPid;
    constexpr std::int32_t parent = 4000;
    struct Row {
        const char* name;
        std::string app;
        std::string ps;
        std::set<std::int32_t> pids;
        Strings signals;
        std::string outcome;  // after the base text
        std::optional<std::string> protectedReason;
    };
    // Each row breaches with 200 KiB against a 100 KiB rule, which prints as "0.2 MB". Only the
    // rows that still hold a process the engine may touch end in a SIGSTOP.
    const Row rows[] = {
        {"the program itself",
         "Sync",
         psLine(self, syncPath),
         {self},
         {},
         " → protected [the tollward itself]",
         "the tollward itself"},
        {"its parent",
         "Sync",
         psLine(parent, syncPath),
         {parent},
         {},
         " → protected [the tollward itself]",
         "the tollward itself"},
        {"a multiplexer",
         "tmux",
         psLine(4300, "/opt/homebrew/bin/tmux"),
         {4300},
         {},
         " → protected [protected tool (tmux)]",
         "protected tool (tmux)"},
        {"a system daemon",
         "cupsd",
         psLine(4310, "/usr/sbin/cupsd"),
         {4310},
         {},
         " → protected [system component]",
         "system component"},
        {"a root process",
         "Sync",
         psLine(4320, 0, 4320, syncPath),
         {4320},
         {},
         " → protected [root process]",
         "root process"},
        {"never limit",
         "Backup",
         psLine(4330, "/opt/Backup/Backup"),
         {4330},
         {},
         " → protected [set to never limit]",
         "set to never limit"},
        {"a dev tool inside a coding agent's session",
         "node",
         psLine(4400, "/opt/homebrew/bin/claude") +
             psLine(4401, 501, 4400, "/opt/homebrew/bin/node"),
         {4401},
         {},
         " → protected [part of a protected session]",
         "part of a protected session"},
        {"one of two processes run by root",
         "Sync",
         psLine(4501, syncPath) + psLine(4502, 0, 4502, syncPath),
         {4501, 4502},
         {"SIGSTOP 4501"},
         " → 暂停（可恢复）",
         std::nullopt},
        {"a pid now used by another app",
         "Sync",
         psLine(4601, syncPath) + psLine(4602, "/opt/Other/Other"),
         {4601, 4602},
         {"SIGSTOP 4601"},
         " → 暂停（可恢复）",
         std::nullopt},
        {"only pids now used by other apps",
         "Sync",
         psLine(4602, "/opt/Other/Other"),
         {4602},
         {},
         "",
         std::nullopt},
    };
    for (const Row& row : rows) {
        EngineHarness harness;
        // The parent lookup is a `ps ppid=` query for the program's pid. The answer makes 4000 the
        // parent of the program.
        harness.commands.answer(SystemToolPaths::current().ps,
                                {"-o", "ppid=", "-p", std::to_string(self)},
                                std::to_string(parent) + "\n");
        auto settings = settingsWithRules({rule(60, 100 * KiB, ActionLevel::enforce)});
        // Backup is set never to be limited, and the dev tool presets are added for the rows about
        // a multiplexer and a coding agent's session.
        settings.setPolicy(AppPolicy::never, "Backup");
        settings.addDevToolPresets();
        const auto engine = EngineBuilder().settings(settings).build(harness);
        const auto table = processTable(harness, row.ps);
        // Every pid in the row's table is made a live process, so any signal to it would be
        // recorded.
        for (const auto& [pid, entry] : table) {
            harness.processes.addProcess(pid);
        }
        // The cooldowns checked below are measured from this time.
        const Date now = harness.clock.now();
        EngineTestAccess::recordUsage(*engine, now, {{row.app, 200 * KiB, row.pids}});
        evaluate(harness, *engine, table);
        // A warning is logged as it goes out, with the batch.
        harness.advance(5);
        evaluate(harness, *engine, table);

        EXPECT_EQ(acceptedSignals(harness.processes), row.signals) << row.name;
        ASSERT_FALSE(engine->events().empty()) << row.name;
        EXPECT_EQ(engine->events().front().message, row.app + " used 0.2 MB in 1min" + row.outcome)
            << row.name;
        const bool steppedIn = !row.signals.empty();
        EXPECT_EQ(engine->events().front().kind,
                  steppedIn ? TollwardEvent::Kind::enforced : TollwardEvent::Kind::warning)
            << row.name;
        EXPECT_EQ(engine->protectedReasons().contains(row.app), row.protectedReason.has_value())
            << row.name;
        if (row.protectedReason) {
            EXPECT_EQ(engine->protectedReasons().at(row.app), *row.protectedReason) << row.name;
        }
        // A stepped-in breach cools down for 10 seconds, and any other breach for 300 seconds.
        EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, row.app),
                  now.adding(steppedIn ? 10 : 300))
            << row.name;
        // Protected and warned breaches count as triggers too, once each.
        EXPECT_EQ(engine->liveness().triggerCount, 1) << row.name;

        // Only a breach that was neither stepped in on nor protected becomes a warning.
        const bool warned = !steppedIn && !row.protectedReason;
        // Protected rows send no plan. Only a step-in or a plain warning sends a plan.
        EXPECT_EQ(harness.notifier.plans().size(), steppedIn || warned ? 1u : 0u) << row.name;
    }
}

TEST(TollwardEngineEvaluationTests, WithoutAWayToStepInABreachIsOnlyWarnedAbout) {
    struct Case {
        const char* name;
        EnforcementAction action;
        Capabilities capabilities;
        NotificationCapability notifications;
    };
    // Three ways to be unable to step in: the action is only to warn, the edition blocks it, or no
    // warning would reach the user.
    const Case cases[] = {
        {"action warn", EnforcementAction::warn, EngineHarness::fullCapabilities, {}},
        {"edition cannot step in",
         EnforcementAction::suspend,
         Capabilities(AppEdition::pro, true, true),
         {}},
        {"no warning reaches the user",
         EnforcementAction::suspend,
         EngineHarness::fullCapabilities,
         {false, false, false}},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine =
            EngineBuilder()
                .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}, c.action))
                .capabilities(c.capabilities)
                .build(harness);
        // Called in every case. Only the third case passes flags that are all false.
        engine->setNotificationCapability(c.notifications);
        harness.processes.addProcess(4101);
        const auto table = processTable(harness, psLine(4101, syncPath));
        const Date now = harness.clock.now();
        EngineTestAccess::recordUsage(*engine, now, {{"Sync", 2 * MiB, {4101}}});
        evaluate(harness, *engine, table);
        // The warning is held at first and released by the evaluation five seconds later.
        harness.advance(5);
        evaluate(harness, *engine, table);

        EXPECT_TRUE(harness.processes.signals().empty()) << c.name;
        EXPECT_EQ(engine->events().front().message, "Sync used 2.0 MB in 1min") << c.name;
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning) << c.name;
        // Cooled down for the 300 seconds of a warning, not the 10 seconds of a step-in.
        EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Sync"), now.adding(300)) << c.name;
        ASSERT_EQ(harness.notifier.plans().size(), 1u) << c.name;
        EXPECT_EQ(harness.notifier.plans()[0].title, "Sync is using a lot of data") << c.name;
    }
}

TEST(TollwardEngineEvaluationTests, AStepInThatSignalsNothingOnlyLogsAndWaitsTenSeconds) {
    EngineHarness harness;
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
                            .build(harness);
    // Listed by `ps`, but the signal is refused, as another user's process refuses it.
    harness.processes.addProcess(4101);
    // The process stays listed by `ps`, but every signal sent to it is refused.
    harness.processes.refuseSignals(4101);
    const auto table = processTable(harness, psLine(4101, syncPath));
    const Date now = harness.clock.now();
    EngineTestAccess::recordUsage(*engine, now, {{"Sync", 2 * MiB, {4101}}});
    evaluate(harness, *engine, table);

    const std::string failed = "Sync used 2.0 MB in 1min → action failed (no permission)";
    EXPECT_EQ(eventMessages(*engine), Strings{failed});
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
    // A failed step-in saves no history record, adds no trigger and shows no alert.
    EXPECT_FALSE(harness.hasFile("enforcement-history.json"));
    EXPECT_EQ(engine->liveness().triggerCount, 0);
    EXPECT_EQ(engine->lastAlert(), std::nullopt);
    // The usage stays in the ledger, so the breach still exists at the next evaluation.
    EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Sync", 60, now), 2 * MiB);

    // Nine seconds is within the ten-second hold, so no retry and no new event.
    harness.advance(9);
    evaluate(harness, *engine, table);
    EXPECT_EQ(engine->events().size(), 1u);
    // At ten seconds the step-in is tried again, fails again, and is logged again without a
    // notification.
    harness.advance(1);
    evaluate(harness, *engine, table);
    EXPECT_EQ(eventMessages(*engine), (Strings{failed, failed}));
    EXPECT_TRUE(harness.notifier.plans().empty());
}

// Sync crosses one rule, and 15 s later (5 s for a refused step-in) a second one; an evaluation
// every 5 s between them, and one 5 s after, releases what is held, as the ticks do. The events
// and the plans tell what was done up to that last evaluation.
TEST(TollwardEngineEvaluationTests, AWarningHoldsOffOnlyBreachesUpToTheLevelItWarnedAt) {
    struct Case {
        const char* name;
        std::vector<TollwardRule> rules;
        std::string ps;
        bool refused;
        std::uint64_t first;
        std::uint64_t second;
        double apart;
        Strings events;
        Strings signals;
        Strings titles;
    };
    const std::string paused = "Sync was paused";
    const std::string warned = "Sync is using a lot of data";
    const std::string failed = "Sync used 2.0 MB in 1min → action failed (no permission)";
    // In the first case, 600 KiB comes at the start and 3 MiB at fifteen seconds. The two-minute
    // total of 3672 KiB prints as "3.6 MB" and crosses the 3 MiB rule that steps in.
    const Case cases[] = {
        {"a notify, then stepping in: at once",
         {rule(60, 500 * KiB, ActionLevel::notify), rule(120, 3 * MiB, ActionLevel::enforce)},
         psLine(4101, syncPath),
         false,
         600 * KiB,
         3 * MiB,
         15,
         {"Sync used 0.6 MB in 1min", "Sync used 3.6 MB in 2min → 暂停（可恢复）"},
         {"SIGSTOP 4101"},
         {warned, paused}},
        {"a notify, then an ask: at once",
         {rule(60, 500 * KiB, ActionLevel::notify), rule(120, 3 * MiB, ActionLevel::ask)},
         psLine(4101, syncPath),
         false,
         600 * KiB,
         3 * MiB,
         15,
         {"Sync used 0.6 MB in 1min", "Sync used 3.6 MB in 2min"},
         {},
         {warned, warned}},
        // Within 10 s the ask's rule is no longer crossed; the notify's is.
        {"an ask, then a notify: held off",
         {rule(10, 4 * MiB, ActionLevel::ask), rule(120, 3 * MiB, ActionLevel::notify)},
         psLine(4101, syncPath),
         false,
         5 * MiB,
         100 * KiB,
         15,
         {"Sync used 5.0 MB in 10s"},
         {},
         {warned}},
        // Tried again only once the 10 s have passed.
        {"stepping in refused, then again: held off for 10 s",
         {rule(60, 1 * MiB, ActionLevel::enforce)},
         psLine(4101, syncPath),
         true,
         2 * MiB,
         0,
         5,
         {failed, failed},
         {},
         {}},
        // Every process runs as root: only recorded, and left alone for 300 s whatever follows.
        {"protected, then stepping in: held off",
         {rule(60, 500 * KiB, ActionLevel::notify), rule(120, 3 * MiB, ActionLevel::enforce)},
         psLine(4101, 0, 4101, syncPath),
         false,
         600 * KiB,
         3 * MiB,
         15,
         {"Sync used 0.6 MB in 1min → protected [root process]"},
         {},
         {}},
    };
    // Each case uses a fresh harness, and only the refused case's process turns down signals.
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder().settings(settingsWithRules(c.rules)).build(harness);
        harness.processes.addProcess(4101);
        if (c.refused) {
            harness.processes.refuseSignals(4101);
        }
        const auto table = processTable(harness, c.ps);
        const Date start = harness.clock.now();
        EngineTestAccess::recordUsage(*engine, start, {{"Sync", c.first, {4101}}});
        evaluate(harness, *engine, table);
        // Evaluations every five seconds up to, but not including, the moment of the second
        // breach.
        for (double at = 5; at < c.apart; at += 5) {
            harness.advance(5);
            evaluate(harness, *engine, table);
        }
        // The clock is moved to exactly apart seconds after the start, whatever the steps above
        // reached.
        harness.advance(start.adding(c.apart).secondsSince(harness.clock.now()));
        // The refused case records no second usage. Its second breach is the same 2 MiB, still
        // inside the one-minute window.
        if (c.second > 0) {
            EngineTestAccess::recordUsage(*engine, harness.clock.now(),
                                          {{"Sync", c.second, {4101}}});
        }
        evaluate(harness, *engine, table);
        // One more evaluation releases whatever was held, so the events and plans show the full
        // outcome.
        harness.advance(5);
        evaluate(harness, *engine, table);
        EXPECT_EQ(eventMessages(*engine), c.events) << c.name;
        EXPECT_EQ(acceptedSignals(harness.processes), c.signals) << c.name;
        Strings titles;
        for (const auto& plan : harness.notifier.plans()) {
            titles.push_back(plan.title);
        }
        EXPECT_EQ(titles, c.titles) << c.name;
    }
}

// Sync, set to always block, is asked about; 15 s later it crosses a rule. The ask holds off
// what an ask would: a rule that steps in acts at once.
TEST(TollwardEngineEvaluationTests, AnAlwaysBlockAskHoldsOffRulesUpToAnAsk) {
    // The first event, from the app being set always to block.
    const std::string asked = "Sync reached for the hotspot (0.3 MB) — set to always block";
    const struct {
        ActionLevel level;
        Strings events;
        Strings signals;
    } cases[] = {
        {ActionLevel::enforce,
         {asked, "Sync used 3.3 MB in 2min → 暂停（可恢复）"},
         {"SIGSTOP 4101"}},
        {ActionLevel::ask, {asked}, {}},
        {ActionLevel::notify, {asked}, {}},
    };
    for (const auto& c : cases) {
        EngineHarness harness;
        TollwardSettings settings = settingsWithRules({rule(120, 3 * MiB, c.level)});
        // Always block makes even 300 KiB, far under the rule, lead to an ask.
        settings.setPolicy(AppPolicy::always, "Sync");
        const auto engine = EngineBuilder().settings(settings).build(harness);
        harness.processes.addProcess(4101);
        const auto table = processTable(harness, psLine(4101, syncPath));
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 300 * KiB, {4101}}});
        evaluate(harness, *engine, table);
        harness.advance(15);
        // 300 KiB and then 3 MiB fifteen seconds later make 3.3 MB over two minutes, above the 3
        // MiB rule.
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 3 * MiB, {4101}}});
        evaluate(harness, *engine, table);

        const std::string name(label(c.level));
        EXPECT_EQ(eventMessages(*engine), c.events) << name;
        EXPECT_EQ(acceptedSignals(harness.processes), c.signals) << name;
    }
}

TEST(TollwardEngineEvaluationTests, HeldAndCoolingDownAppsAreSkippedAndOthersStillHandled) {
    EngineHarness harness;
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::notify)}))
                            .build(harness);
    const Date start = harness.clock.now();
    // No pids and an empty table: the notify rule only warns, so no process is needed.
    EngineTestAccess::recordUsage(*engine, start, {{"Sync", 2 * MiB, {}}});
    evaluate(harness, *engine, {});
    harness.advance(5);
    evaluate(harness, *engine, {});
    // The warning starts a 300-second cooldown for Sync.
    ASSERT_EQ(EngineTestAccess::cooldownUntil(*engine, "Sync"), start.adding(300));

    // Sixty seconds after the start, Sync is still cooling down and its first usage has left the
    // one-minute window.
    harness.advance(55);
    const Date now = harness.clock.now();
    // Mail is snoozed and Photos has its asks muted. Both are skipped and get no cooldown, while
    // Maps is still handled.
    engine->snooze("Mail");
    engine->muteAsks("Photos", now);
    EngineTestAccess::recordUsage(*engine, now,
                                  {{"Sync", 3 * MiB, {}},
                                   {"Mail", 3 * MiB, {}},
                                   {"Photos", 3 * MiB, {}},
                                   {"Maps", 2 * MiB, {}}});
    const auto eventCount = engine->events().size();
    evaluate(harness, *engine, {});
    harness.advance(5);
    evaluate(harness, *engine, {});

    // One new event, from Maps. Sync's cooldown is unchanged.
    EXPECT_EQ(engine->events().size(), eventCount + 1);
    EXPECT_EQ(engine->events().front().message, "Maps used 2.0 MB in 1min");
    EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Sync"), start.adding(300));
    EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Mail"), std::nullopt);
    EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Photos"), std::nullopt);
}

// A process paused earlier stays listed, and under the app's one resume shell, until it is known
// to be gone; whatever `ps` says of it meanwhile.
TEST(TollwardEngineEvaluationTests, PausingAgainKeepsTheEarlierProcessesUntilTheyAreGone) {
    const std::string psPath = SystemToolPaths::current().ps;
    const struct {
        const char* name;
        std::function<void(EngineHarness&)> psGoesWrong;
    } cases[] = {
        {"ps reads no start",
         [&psPath](EngineHarness& harness) {
             // An empty start time for 601: it cannot be confirmed, yet it must stay paused and
             // listed.
             harness.commands.answer(psPath, {"-o", "lstart=", "-p", "601"}, "");
         }},
        {"ps reads the start a second off",
         [&psPath](EngineHarness& harness) {
             // A start one second off from 601's stored one.
             harness.commands.answer(psPath, {"-o", "lstart=", "-p", "601"},
                                     "Fri Mar 15 12:01:01 2024\n");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine = EngineBuilder()
                                .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
                                .build(harness);
        // Three processes, with start minutes 1, 2 and 3.
        for (const std::int32_t pid : {601, 602, 603}) {
            harness.processes.addProcess(pid, startTime(pid - 600));
        }
        EngineTestAccess::recordUsage(*engine, harness.clock.now(),
                                      {{"Sync", 2 * MiB, {601, 602, 603}}});
        evaluate(harness, *engine,
                 processTable(harness, psLine(601, syncPath) + psLine(602, syncPath) +
                                           psLine(603, syncPath)));
        ASSERT_EQ(engine->suspended().size(), 1u);

        // 602 ends; 603 ends and its pid passes to another program.
        harness.processes.endProcess(602);
        // 603 ends and a different program takes the pid. 604 is a new Sync process.
        harness.processes.endProcess(603);
        harness.processes.addProcess(603, startTime(9));
        harness.processes.addProcess(604, startTime(4));
        // Two minutes on, so the new 2 MiB is a fresh breach that pauses again.
        harness.advance(120);
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {604}}});
        const auto table =
            processTable(harness, psLine(601, syncPath) + psLine(603, "/opt/Other/Other") +
                                      psLine(604, syncPath));
        // Registered after the table is parsed, so only the engine's later start queries for 601
        // get the broken answer.
        c.psGoesWrong(harness);
        evaluate(harness, *engine, table);

        ASSERT_EQ(engine->suspended().size(), 1u);
        // 601 stays even though its start cannot be confirmed. 602 and 603 are known to be gone
        // and are dropped, and 604 is added.
        EXPECT_EQ(engine->suspended()[0].pids, (std::vector<std::int32_t>{601, 604}));
        EXPECT_EQ(engine->suspended()[0].starts[0], startTime(1));
        harness.executor.runUntilIdle();
        EXPECT_EQ(harness.readJson("suspended.json").value()[0]["pids"],
                  (std::vector<int>{601, 604}));
        // What was held of the two that went is let go of.
        EXPECT_EQ(harness.processes.released(), (std::vector<std::int32_t>{602, 603}));
        // The app's one automatic resume holds every process still paused.
        const auto shells = harness.processes.runningLaunches();
        // One running shell, whose script continues every pid still paused. The earlier shell has
        // been replaced.
        ASSERT_EQ(shells.size(), 1u);
        EXPECT_EQ(shells.begin()->second,
                  SystemToolPaths::current().shell +
                      " -c sleep 1800; kill -CONT 601 2>/dev/null; kill -CONT 604 2>/dev/null");

        // Quitting continues both; the program that took 603 is not touched.
        engine->shutdown();
        EXPECT_FALSE(harness.processes.isStopped(601));
        EXPECT_FALSE(harness.processes.isStopped(604));
        // The other program that holds 603 gets no SIGCONT.
        EXPECT_EQ(acceptedSignals(harness.processes),
                  (Strings{"SIGSTOP 601", "SIGSTOP 602", "SIGSTOP 603", "SIGSTOP 604",
                           "SIGCONT 601", "SIGCONT 604"}));
    }
}

// Sync's processes 4101 and 4102 are paused; ten minutes on, 4102 ends, and the shell that
// would continue its pid cannot be replaced.
std::unique_ptr<TollwardEngine> pauseThenLoseTheShell(EngineHarness& harness) {
    // A one-minute, 1 MiB rule that steps in, with pausing as the default action.
    auto engine = EngineBuilder()
                      .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
                      .build(harness);
    harness.processes.addProcess(4101);
    harness.processes.addProcess(4102);
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {4101, 4102}}});
    evaluate(harness, *engine,
             processTable(harness, psLine(4101, syncPath) + psLine(4102, syncPath)));
    EXPECT_EQ(engine->suspended().size(), 1u);
    harness.advance(600);
    // Launches fail from now on, so the shell for the remaining pid cannot be started.
    harness.processes.failLaunches();
    harness.processes.endProcess(4102);
    // An empty pass notices that 4102 has gone and tries to replace the shell.
    EngineTestAccess::apply(*engine, TickInputs{});
    return engine;
}

// A paused app whose shell must give way to another, when none can start, is resumed from within
// the program when its pause is up.
TEST(TollwardEngineEvaluationTests, AResumeThatCannotBeLaunchedRunsInProcessAndSaysSo) {
    EngineHarness harness;
    const auto engine = pauseThenLoseTheShell(harness);
    // Ten of the pause's thirty minutes have passed, so the warning names the 20 minutes that are
    // left.
    EXPECT_EQ(eventMessages(*engine),
              (Strings{"Sync used 2.0 MB in 1min → 暂停（可恢复）",
                       "Could not start the automatic resume of Sync — it will be resumed in "
                       "20 min, or when the program quits"}));
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
    EXPECT_TRUE(harness.processes.runningLaunches().empty());
    // 1199 seconds in, one second short of those 20 minutes, 4101 is still stopped.
    harness.advance(1199);
    EXPECT_TRUE(harness.processes.isStopped(4101));
    harness.advance(1);
    EXPECT_EQ(acceptedSignals(harness.processes),
              (Strings{"SIGSTOP 4101", "SIGSTOP 4102", "SIGCONT 4101"}));
    EXPECT_FALSE(harness.processes.isStopped(4101));
    EXPECT_TRUE(engine->suspended().empty());
}

// The in-process resume belongs to the pause it was set for: once a pass has ended that pause,
// as after a sleep of the machine, it never ends the app's next one.
TEST(TollwardEngineEvaluationTests, AnInProcessResumeNeverEndsALaterPause) {
    EngineHarness harness;
    const auto engine = pauseThenLoseTheShell(harness);
    ASSERT_TRUE(harness.processes.runningLaunches().empty());

    // The clock jumps without running the timers, as after a sleep, and the next pass ends the
    // pause itself.
    harness.clock.shift(1200);
    EngineTestAccess::apply(*engine, TickInputs{});
    ASSERT_TRUE(engine->suspended().empty());
    // Launches work again, so the new pause gets an ordinary resume shell.
    harness.processes.failLaunches(false);
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {4101}}});
    evaluate(harness, *engine, processTable(harness, psLine(4101, syncPath)));
    ASSERT_TRUE(harness.processes.isStopped(4101));

    // The old in-process resume would have come due within these 1800 seconds. The new pause must
    // outlast it.
    harness.advance(1800);
    EXPECT_TRUE(harness.processes.isStopped(4101));
    EXPECT_EQ(acceptedSignals(harness.processes),
              (Strings{"SIGSTOP 4101", "SIGSTOP 4102", "SIGCONT 4101", "SIGSTOP 4101"}));
}

TEST(TollwardEngineEvaluationTests, SeeingTheAlertMarksItRead) {
    EngineHarness harness;
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, MiB, ActionLevel::notify)}))
                            .build(harness);
    int calls = 0;
    // The callback counts each change of the alert field.
    const auto subscription =
        engine->observe({EngineField::lastAlert}, [&calls](const EngineFields&) { ++calls; });
    // With no alert yet, marking alerts seen changes nothing and does not call the observer.
    engine->markAlertsSeen();
    EXPECT_EQ(calls, 0);

    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {}}});
    evaluate(harness, *engine, {});
    harness.advance(5);
    // The warning is released on this second evaluation and sets an unread alert.
    evaluate(harness, *engine, {});
    ASSERT_TRUE(engine->lastAlert().has_value());
    EXPECT_TRUE(engine->lastAlert()->unread);
    EXPECT_EQ(calls, 1);

    // Marking the alert seen clears the unread flag, keeps the alert itself, and calls the
    // observer once more.
    engine->markAlertsSeen();
    EXPECT_FALSE(engine->lastAlert()->unread);
    EXPECT_EQ(engine->lastAlert()->app, "Sync");
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tollward

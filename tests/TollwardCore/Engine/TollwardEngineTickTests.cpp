/*
 * Drives the engine's per-pass logic one TickInputs at a time through EngineTestAccess::apply,
 * without a real timer. Each test then checks what the pass left behind: ledger, budget, watch
 * time, paused apps, events and the files in the harness directory. fullPass builds a pass in
 * which every stage runs on an empty traffic snapshot, and withCounter adds a cumulative interface
 * byte reading. The harness clock is advanced between passes to reach the time-based rules. Saves
 * are posted to the harness executor, so tests call runUntilIdle before looking for files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using testing::EngineBuilder;
using testing::EngineHarness;
using testing::eventMessages;
using ::testing::IsEmpty;
using testing::passOn;

// A pass that sampled an empty snapshot: everything runs, nothing is counted.
TickInputs fullPass(const std::string& interface = "en0") {
    // passOn alone yields a pass with no snapshot at all, which
    // AMissingSnapshotIsNotedUntilOneArrives reports as a sample failure.
    TickInputs inputs = passOn(interface, true);
    // An empty CSV is a snapshot with no rows: the pass counts as sampled but adds no app traffic.
    inputs.nettopCSV = "";
    return inputs;
}

TickInputs withCounter(TickInputs inputs, std::uint64_t total) {
    // The total is cumulative: the budget counts the difference between successive readings, so
    // 1,000 then 4,000 adds 3,000.
    inputs.interfaceCounter = InterfaceCounter{total, 0};
    return inputs;
}

void apply(TollwardEngine& engine, const TickInputs& inputs) {
    EngineTestAccess::apply(engine, inputs);
}

// What was counted outlives a restart on the interface it was counted on, and a file of the
// previous version, which names none, counts as counted on the first route seen.
TEST(TollwardEngineTickTests, ARestartKeepsWhatWasCountedUnlessTheInterfaceChanged) {
    // savedOn is the interface named in the ledger file, firstRoute the route of the first pass,
    // and kept the Mail bytes expected to survive.
    struct Case {
        std::string savedOn;
        std::string firstRoute;
        std::uint64_t kept;
    };
    // Same interface keeps 500; an older file with no interface adopts en0 and keeps 500; en5
    // against en0 starts afresh with 0; and a first pass with no route keeps 500 under the saved
    // name.
    for (const Case& each : std::vector<Case>{
             {"en0", "en0", 500}, {"", "en0", 500}, {"en5", "en0", 0}, {"en0", "", 500}}) {
        EngineHarness harness;
        const Date now = harness.clock.now();
        UsageLedger::Snapshot saved;
        // One bucket 10 s old holding 500 bytes for Mail's pid 101, so it falls inside the 60 s
        // window checked below.
        saved.buckets.push_back({now.adding(-10), {{"Mail", 500}}, {{"Mail", {101}}}});
        saved.interface = each.savedOn;
        Persistence::saveBytes(saved.encode(), Persistence::ledgerFile, harness.directory.path());
        const auto engine = EngineBuilder().running(true).build(harness);
        apply(*engine, fullPass(each.firstRoute));
        EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Mail", 60, now), each.kept)
            << "saved on " << each.savedOn << ", first route " << each.firstRoute;
        // Moving 30 s on makes the periodic save due, and runUntilIdle then carries out the write.
        harness.advance(30);
        apply(*engine, fullPass(each.firstRoute));
        harness.executor.runUntilIdle();
        const auto written =
            Persistence::load(Persistence::ledgerFile, UsageLedger::Snapshot::decode,
                              harness.directory.path())
                .value();
        // Restoring a separate ledger from the written file checks that the bytes reached disk,
        // not just the engine's memory.
        UsageLedger reread(3600, 5, CountDirection::both);
        reread.restore(written);
        EXPECT_EQ(reread.total("Mail", 3600, harness.clock.now()), each.kept);
        // The file names the route the pass saw, or keeps the saved name when the pass had none.
        EXPECT_EQ(written.interface, each.firstRoute.empty() ? each.savedOn : each.firstRoute);
    }
}

// A hotspot that drops for a pass and returns is the same network; another interface is not.
TEST(TollwardEngineTickTests, OnlyAMoveToAnotherInterfaceStartsTheLedgerAfresh) {
    EngineHarness harness;
    const Date now = harness.clock.now();
    const auto engine = EngineBuilder().running(true).build(harness);
    TickInputs timedOut = fullPass();
    timedOut.timedOutCommands = {"/usr/bin/nettop", "/bin/ps"};
    apply(*engine, timedOut);
    // 700 bytes are recorded after the first pass, stamped at the starting time, so later checks
    // can see whether they were forgotten.
    EngineTestAccess::recordUsage(*engine, now, {{"Mail", 700, {101}}});
    // The pass interval follows the network: 5 s on the hotspot here, and 30 s at home once on
    // en5.
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(5.0));
    // Time-outs first, in the order they happened.
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("nettop 超时未返回，本轮采样已跳过", "ps 超时未返回，本轮采样已跳过",
                            "📶 en0 · hotspot"));
    // events() is newest first, so [2] is the first time-out, a warning, and [0] is the hotspot
    // notice, info.
    EXPECT_EQ(engine->events()[2].kind, TollwardEvent::Kind::warning);
    EXPECT_EQ(engine->events()[0].kind, TollwardEvent::Kind::info);

    // Losing the route has nothing to announce and forgets nothing.
    apply(*engine, fullPass(""));
    // Losing the route added no event: the count stays at the three above.
    EXPECT_EQ(engine->events().size(), 3u);
    apply(*engine, fullPass());
    EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Mail", 60, now), 700u);

    apply(*engine, fullPass(""));
    apply(*engine, passOn("en5", false, false));
    // Arriving on a different interface clears the ledger, even though the route was lost in
    // between.
    EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Mail", 60, now), 0u);
    EXPECT_EQ(eventMessages(*engine).back(), "🏠 en5 · home");
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(30.0));
}

TEST(TollwardEngineTickTests, ArrivingOnAMeteredInterfaceSwitchesToItsRememberedProfile) {
    EngineHarness harness;
    TollwardSettings settings;
    // The Travel profile has a 5 GB plan and is remembered for both en5 and en6.
    PlanProfile travel = PlanProfile::makeAdditional("Travel");
    travel.planGB = 5;
    settings.profiles.push_back(travel);
    settings.lastProfileByInterface = {{"en5", travel.id}, {"en6", travel.id}};
    const std::string home = settings.activeProfileID;
    const auto engine = EngineBuilder().settings(settings).build(harness);

    // Not on a route that is not metered.
    apply(*engine, passOn("en6", false, false));
    EXPECT_EQ(engine->settings().activeProfileID, home);

    // Arriving on metered en5 switches to Travel, loads its 5 GB plan and writes the profile's own
    // budget file.
    apply(*engine, withCounter(fullPass("en5"), 100));
    EXPECT_EQ(engine->settings().activeProfileID, travel.id);
    EXPECT_EQ(engine->budget().planGB, 5.0);
    EXPECT_TRUE(harness.hasFile(travel.budgetFile));
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("🏠 en6 · home", "📶 en5 · hotspot",
                            "Switched to plan profile \"Travel\" (remembered for en5)"));

    // The same interface again is no arrival.
    engine->editSettings([&home](TollwardSettings& value) { value.activeProfileID = home; });
    const auto events = engine->events().size();
    apply(*engine, fullPass("en5"));
    EXPECT_EQ(engine->settings().activeProfileID, home);
    EXPECT_EQ(engine->events().size(), events);
}

TEST(TollwardEngineTickTests, APassThatDidNotSampleOnlyRecomputesUsage) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    // The first metered reading of 1,000 sets the counter baseline and triggers a save; the files
    // are then removed so that any later write shows.
    apply(*engine, withCounter(fullPass(), 1'000));
    harness.executor.runUntilIdle();
    const LivenessStats liveness = engine->liveness();
    for (const char* file : {"ledger.json", "budget.json", "liveness.json"}) {
        Persistence::remove(file, harness.directory.path());
    }

    // Home on the same interface, watching metered routes only.
    harness.advance(5);
    // Recorded 5 s on, so the recomputed usage must pick it up even though this pass does not
    // sample.
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Mail", 700, {101}}});
    // A non-metered home pass: usage is recomputed from the ledger, but the budget, watch time and
    // the ledger and liveness files stay untouched.
    apply(*engine, passOn("en0", false, false));
    EXPECT_THAT(engine->usage(), ElementsAre(AppUsage{"Mail", 700, {101}}));
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 0u);
    EXPECT_EQ(engine->liveness(), liveness);
    harness.executor.runUntilIdle();
    EXPECT_FALSE(harness.hasFile("ledger.json"));
    EXPECT_FALSE(harness.hasFile("liveness.json"));
    // Not the plan's traffic: the counters start afresh on the next metered reading.
    EXPECT_EQ(engine->budget().interfaceBaseline, std::nullopt);
    // The cleared baseline is a budget change, so only budget.json is written.
    EXPECT_TRUE(harness.hasFile("budget.json"));

    // Watch time does not span the pass that did not sample.
    harness.advance(5);
    // The reading of 9,000 only sets a new baseline, so nothing is counted and no watch time is
    // added across the unsampled pass; the next reading of 9,500 counts 500 bytes and 5 s.
    apply(*engine, withCounter(fullPass(), 9'000));
    EXPECT_EQ(engine->liveness().totalTollwardedSeconds, 0.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 0u);
    harness.advance(5);
    apply(*engine, withCounter(fullPass(), 9'500));
    EXPECT_EQ(engine->liveness().totalTollwardedSeconds, 5.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 500u);
}

TEST(TollwardEngineTickTests, WatchTimeGrowsOnlyAcrossShortGapsBetweenFullPasses) {
    const struct {
        const char* name;
        double gap;
        bool stopInBetween;
        double watched;
    } cases[] = {
        {"5 s apart", 5, false, 5},
        {"150 s apart", 150, false, 0},
        {"stopped in between", 5, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine = harness.makeEngine();
        apply(*engine, fullPass());
        harness.advance(c.gap);
        if (c.stopInBetween) {
            engine->stop();
            engine->start();
        }
        apply(*engine, fullPass());
        EXPECT_EQ(engine->liveness().totalTollwardedSeconds, c.watched);
    }
}

TEST(TollwardEngineTickTests, TheBudgetCountsOnlyMeteredCounterReadings) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    apply(*engine, withCounter(fullPass(), 1'000));
    apply(*engine, withCounter(fullPass(), 4'000));
    // 4,000 − 1,000 = 3,000 bytes.
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 3'000u);
    // Without counters the rest of the pass still runs.
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Mail", 10, {101}}});
    // A pass without a counter reading leaves the budget at 3,000 and the baseline at 4,000, yet
    // still computes usage.
    apply(*engine, fullPass());
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 3'000u);
    EXPECT_EQ(engine->usage().size(), 1u);
    EXPECT_EQ(engine->budget().interfaceBaseline->totalBytes, 4'000u);
}

TEST(TollwardEngineTickTests, WithoutTrafficSamplingOnlyTheBudgetIsKeptAndSaved) {
    EngineHarness harness;
    // With these capabilities the pass drops the seeded usage and adds no watch time, but the
    // budget still counts 3,000 − 1,000 = 2,000.
    const auto engine = EngineBuilder()
                            .capabilities(Capabilities(AppEdition::appStore, true, false))
                            .usage({{"Mail", 10, {101}}})
                            .build(harness);
    apply(*engine, withCounter(fullPass(), 1'000));
    apply(*engine, withCounter(fullPass(), 3'000));
    EXPECT_THAT(engine->usage(), IsEmpty());
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 2'000u);
    EXPECT_EQ(engine->liveness().totalTollwardedSeconds, 0.0);
    // The periodic save still comes, so a crash cannot lose what the budget counted.
    harness.executor.runUntilIdle();
    ASSERT_TRUE(harness.hasFile("budget.json"));
    // The file holds the first pass's baseline of 1,000: the state as of that save, not the later
    // 3,000 reading.
    EXPECT_EQ(
        BudgetStore::load("budget.json", harness.directory.path())->interfaceBaseline->totalBytes,
        1'000u);
}

TEST(TollwardEngineTickTests, AMissingSnapshotIsNotedUntilOneArrives) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    // passOn alone gives no snapshot: the failure time is noted and the sampling log records it,
    // yet the pass still saves.
    apply(*engine, passOn("en0", true));
    EXPECT_EQ(engine->lastSampleFailureAt(), harness.clock.now());
    EXPECT_THAT(harness.log.sink().messages("sampling"),
                ElementsAre("per-app sample unavailable — ledger gets no data this round"));
    // The pass went on: it saved.
    harness.executor.runUntilIdle();
    EXPECT_TRUE(harness.hasFile("ledger.json"));
    apply(*engine, fullPass());
    // One full pass with a snapshot clears the noted failure.
    EXPECT_EQ(engine->lastSampleFailureAt(), std::nullopt);
}

TEST(TollwardEngineTickTests, HoldsThatEndNowAndPausedAppsThatAreGoneAreDropped) {
    EngineHarness harness;
    // Only 501 exists and is paused from outside; 502 and 503 are never added, so they count as
    // gone.
    harness.processes.addProcess(501);
    harness.processes.stopFromOutside(501);
    const Date now = harness.clock.now();
    const auto engine = EngineBuilder()
                            .suspended({SuspendedApp("Mail", {501, 502}, 1, now),
                                        SuspendedApp("Music", {503}, 1, now)})
                            .build(harness);
    // Mail's zero snooze ends at once; Music's 1 gives 60 s, as its expected end now + 60 shows.
    engine->snooze("Mail", 0);
    engine->snooze("Music", 1);
    apply(*engine, fullPass());
    EXPECT_EQ(engine->snoozedUntil(), (std::map<std::string, Date>{{"Music", now.adding(60)}}));
    // Mail keeps the process that is still paused.
    EXPECT_EQ(engine->suspended(), std::vector{SuspendedApp("Mail", {501}, 1, now)});
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.readJson("suspended.json").value().size(), 1u);

    // Nothing dropped, nothing written.
    Persistence::remove("suspended.json", harness.directory.path());
    apply(*engine, fullPass());
    harness.executor.runUntilIdle();
    EXPECT_FALSE(harness.hasFile("suspended.json"));
}

// A paused process that ended is let go of, and the app's resume shell follows what remains:
// set again for the rest of the pause, and ended with the last process.
TEST(TollwardEngineTickTests, APausedProcessThatEndsIsLetGoOfAndItsShellFollows) {
    using testing::RecordingProcessSignals;
    EngineHarness harness;
    // The canned ps answer lists two Sync processes, 701 and 702, so the suspend below holds both
    // and launches a first resume shell.
    harness.commands.answer(SystemToolPaths::current().ps, ProcessTable::psArguments,
                            "701 501 701 /opt/apps/Sync\n702 501 701 /opt/apps/Sync\n");
    harness.processes.addProcess(701);
    harness.processes.addProcess(702);
    const auto engine = harness.makeEngine();
    engine->enforceNow({"Sync"}, EnforcementAction::suspend);
    harness.executor.runUntilIdle();
    ASSERT_EQ(harness.processes.held(), (std::vector<std::int32_t>{701, 702}));

    // 600 s into the pause, 702 ends.
    harness.advance(600);
    harness.processes.endProcess(702);
    apply(*engine, fullPass());
    ASSERT_EQ(engine->suspended().size(), 1u);
    EXPECT_EQ(engine->suspended()[0].pids, std::vector{701});
    EXPECT_EQ(harness.processes.released(), std::vector{702});
    EXPECT_EQ(harness.processes.held(), std::vector{701});
    // A second shell is launched for 701 alone; it sleeps 1,200 s, the rest of the pause, so 600 +
    // 1,200 = 1,800 s in all.
    ASSERT_EQ(harness.processes.launches().size(), 2u);
    EXPECT_EQ(harness.processes.launches()[1].arguments.back(),
              "sleep 1200; kill -CONT 701 2>/dev/null");
    // The first shell, which resumed both pids, is ended once its replacement is running.
    EXPECT_EQ(harness.processes.endedLaunches(),
              std::vector{RecordingProcessSignals::firstLaunchPid});
    harness.executor.runUntilIdle();
    // The saved record names the new shell, firstLaunchPid + 1.
    EXPECT_EQ(harness.readJson("suspended.json").value()[0]["shell"]["pid"],
              RecordingProcessSignals::firstLaunchPid + 1);

    // A tick that finds nothing gone changes nothing.
    apply(*engine, fullPass());
    EXPECT_EQ(harness.processes.launches().size(), 2u);

    // When the last process ends, the app is removed and its shell is ended, and no new shell is
    // launched; the file becomes an empty array.
    harness.processes.endProcess(701);
    apply(*engine, fullPass());
    EXPECT_THAT(engine->suspended(), IsEmpty());
    EXPECT_THAT(harness.processes.held(), IsEmpty());
    EXPECT_EQ(harness.processes.launches().size(), 2u);
    EXPECT_EQ(harness.processes.endedLaunches(),
              (std::vector{RecordingProcessSignals::firstLaunchPid,
                           RecordingProcessSignals::firstLaunchPid + 1}));
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.readJson("suspended.json"), Json::parse("[]"));
}

TEST(TollwardEngineTickTests, SavesEvery30SecondsAndAtOnceWhenTheClockWentBack) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    // Runs pending work, reports whether all three files were written, then deletes them, so each
    // call sees only the writes made since the previous one.
    const auto saved = [&harness] {
        harness.executor.runUntilIdle();
        const bool all = harness.hasFile("ledger.json") && harness.hasFile("budget.json") &&
                         harness.hasFile("liveness.json");
        for (const char* file : {"ledger.json", "budget.json", "liveness.json"}) {
            Persistence::remove(file, harness.directory.path());
        }
        return all;
    };
    std::vector<bool> saves;
    // Eight passes 5 s apart, at 0 to 35 s: saves come at 0 and 30 s, which are indices 0 and 6.
    for (int tick = 0; tick <= 7; ++tick) {
        apply(*engine, fullPass());
        saves.push_back(saved());
        harness.advance(5);
    }
    EXPECT_THAT(saves, ElementsAre(true, false, false, false, false, false, true, false));

    // Moving the clock back an hour forces a save at once; the pass 5 s later does not save again.
    harness.clock.shift(-3600);
    apply(*engine, fullPass());
    EXPECT_TRUE(saved());
    harness.advance(5);
    apply(*engine, fullPass());
    EXPECT_FALSE(saved());
}

}  // namespace
}  // namespace tollward

namespace tollward {
namespace {

// The wall clock set back an hour between two passes: what was stamped before must count as no
// more recent, and last no longer, than it would have without the jump.
constexpr std::uint64_t mebibyte = 1 << 20;

// Each case runs its before step at the last pass before the clock moves back an hour, then checks
// with its after step at the first pass after it, on a metered hotspot status.
TEST(TollwardEngineTickTests, AClockSetBackMakesNothingLookMoreRecentOrLastLonger) {
    using Step = std::function<void(TollwardEngine&, Date)>;
    const struct {
        const char* name;
        Step before;  // at the last pass before the jump
        Step after;   // at the first pass after it
    } cases[] = {
        {"an hour of traffic, 1 MiB every 5 s",
         [](TollwardEngine& engine, Date at) {
             UsageLedger::Snapshot hour;
             // 720 buckets 5 s apart, the newest at `at` and the oldest 3,595 s earlier, 1 MiB
             // each.
             for (int bucket = 719; bucket >= 0; --bucket) {
                 hour.buckets.push_back(
                     {at.adding(-5.0 * bucket), {{"Mail", mebibyte}}, {{"Mail", {101}}}});
             }
             EngineTestAccess::restoreLedger(engine, hour, at);
         },
         [](TollwardEngine& engine, Date now) {
             const UsageLedger& ledger = EngineTestAccess::ledger(engine);
             // The buckets of the last minute before the jump, both ends included.
             EXPECT_EQ(ledger.total("Mail", 60, now), 13 * mebibyte);
             EXPECT_EQ(ledger.total("Mail", 3600, now), 720 * mebibyte);
         }},
        {"the cool-down of a pause",
         [](TollwardEngine& engine, Date at) {
             EngineTestAccess::setCooldown(engine, {{"Mail", at}});
         },
         [](TollwardEngine& engine, Date now) {
             // The cool-down's end is measured on the new clock, 10 s from now, not an hour later.
             EXPECT_EQ(EngineTestAccess::cooldownUntil(engine, "Mail"), now.adding(10));
         }},
        {"a snooze", [](TollwardEngine& engine, Date) { engine.snooze("Mail", 15.0); },
         [](TollwardEngine& engine, Date now) {
             EXPECT_EQ(engine.snoozedUntil().at("Mail"), now.adding(900));
         }},
        {"an allowance gone quiet",
         [](TollwardEngine& engine, Date at) {
             // Mail is set to always, allowed until its transfer ends, and evaluated once with no
             // traffic at `at`.
             engine.editSettings(
                 [](TollwardSettings& settings) { settings.setPolicy(AppPolicy::always, "Mail"); });
             engine.allowUntilTransferEnds("Mail", at);
             EngineTestAccess::evaluate(engine, {}, at);
         },
         [](TollwardEngine& engine, Date now) {
             EngineTestAccess::evaluate(engine, {}, now.adding(120));
             // 120 s of quiet on the new clock is enough to end the allowance.
             EXPECT_FALSE(EngineTestAccess::isHeldByUser(engine, "Mail", now.adding(120)));
         }},
        {"an ask and a loop-breaker notice",
         [](TollwardEngine& engine, Date at) {
             // One ask for Mail at `at`, plus a loop-breaker notice marked at the same moment.
             EnforcementHistory history;
             history.record("Mail", 1, at, std::nullopt, std::nullopt, false,
                            EnforcementHistory::Kind::asked);
             history.markNoticed("Mail", at);
             EngineTestAccess::setEnforcementHistory(engine, history);
         },
         [](TollwardEngine& engine, Date now) {
             const EnforcementHistory& history = EngineTestAccess::enforcementHistory(engine);
             // An hour and half a second after the new now, the ask is outside the 3,600 s window,
             // and a notice is allowed again an hour on.
             EXPECT_EQ(history.askCount("Mail", now.adding(3600.5), 3600), 0u);
             EXPECT_TRUE(history.shouldSendNotice("Mail", now.adding(3600)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine =
            EngineBuilder().status({true, "en0", "172.20.10.1", "en0 · hotspot"}).build(harness);
        // The first pass sets up the engine's timing, so the before step happens at the last pass
        // before the jump.
        apply(*engine, fullPass());
        c.before(*engine, harness.clock.now());
        harness.clock.shift(-3600);
        apply(*engine, fullPass());
        c.after(*engine, harness.clock.now());
    }
}

}  // namespace
}  // namespace tollward

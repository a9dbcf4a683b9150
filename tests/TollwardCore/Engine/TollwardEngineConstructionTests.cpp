/*
 * Tests how TollwardEngine starts from what its state directory holds. Settings, budget, ledger,
 * enforcement history and liveness are read, upgraded or repaired, and a file that will not decode
 * is set aside as a ".rejected" copy. Apps left paused by a run that did not shut down cleanly are
 * resumed or kept listed. A recorded pid is continued only when its saved start time still matches
 * or none was saved, and a recorded resume shell is ended only when it plainly is one this program
 * started for that app. Most tests script processes and commands through EngineHarness; the last
 * two use real child processes and real signals.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/ShellCommandRunner.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/PidNamespace.hpp"
#include "tests/support/ProcStat.hpp"
#include "tests/support/SleepingChild.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using testing::acceptedSignals;
using ::testing::ElementsAre;
using testing::EngineHarness;
using testing::eventMessages;
using testing::GB;
using ::testing::IsEmpty;
using testing::MB;
using testing::ScriptedMachine;

// The start event for the two rules the default settings carry. Cases with another rule count
// spell their own message out in full.
const std::string started = "Tollward Pro started · 2 rules";
// The start time the scripted process table gives pid 501 and that the saved records store, so a
// match means the same process still holds the pid.
const std::string mailStartTime = "Fri Mar 15 08:00:00 2024";

// Default settings with a snooze length other than the default, encoded as a settings file. The 42
// shows that the loaded values come from the file rather than from defaults.
std::string settingsBeforeOnboarding() {
    TollwardSettings settings;
    settings.snoozeMinutes = 42;
    return SettingsFile::encode(settings).dump();
}

// Each case writes files, may prepare processes, then checks the engine. The engine is constructed
// directly with true, after which every case expects it to be running, whereas makeEngine leaves
// it stopped (see StateFilesAreRestored).
TEST(TollwardEngineConstructionTests, ReadsRepairsAndRecoversWhatItFinds) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::function<void(EngineHarness&)> prepare;
        std::function<void(EngineHarness&, const TollwardEngine&)> check;
    } cases[] = {
        {"settings from before onboarding",
         {{"settings.json", settingsBeforeOnboarding()}},
         {},
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // Settings saved before onboarding are read as onboarded and keep their other values,
             // and the upgraded form is written back to disk.
             EXPECT_TRUE(engine.settings().onboarded);
             EXPECT_EQ(engine.settings().snoozeMinutes, 42.0);
             EXPECT_EQ(harness.readJson("settings.json").value()["onboarded"], true);
             EXPECT_THAT(eventMessages(engine), ElementsAre(started));
         }},
        {"settings in the single-plan form",
         {{"settings.json", testing::fixture("settings/single-plan.json")}},
         {},
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // The single-plan fixture is rewritten on disk into the profile form, while
             // migratedFromLegacyPlan stays false.
             EXPECT_FALSE(engine.settings().migratedFromLegacyPlan);
             EXPECT_EQ(engine.settings().activeProfile().planGB, 20.0);
             const auto saved = harness.readJson("settings.json").value();
             ASSERT_TRUE(saved.contains("profiles"));
             EXPECT_EQ(saved["profiles"][0]["planGB"], 20.0);
             // The budget follows the migrated profile.
             EXPECT_EQ(engine.budget().billingCycleStartDay, 15);
             EXPECT_THAT(eventMessages(engine), ElementsAre("Tollward Pro started · 1 rules"));
         }},
        {"a budget file that does not decode",
         {{"budget.json", R"({"planGB": "lots"})"}},
         {},
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // A budget that does not decode falls back to BudgetStore(30.0, 1) with no usage,
             // rather than stopping start-up.
             EXPECT_EQ(engine.budget(), BudgetStore(30.0, 1));
             EXPECT_EQ(engine.budgetStatus()->usedBytes, 0u);
             // Kept for a look, and left in place until the next save replaces it.
             EXPECT_TRUE(harness.hasFile("budget.json.rejected"));
             EXPECT_TRUE(harness.hasFile("budget.json"));
         }},
        {"apps left paused by a run that crashed",
         {{"suspended.json", R"([{"app": "Mail", "pids": [501], "starts": [")" + mailStartTime +
                                 R"("], "bytes": 9, "at": 700000000},
               {"app": "Music", "pids": [502], "starts": ["Fri Mar 15 08:30:00 2024"], "bytes": 9, "at": 700000001},
               {"app": "Notes", "pids": [503, 504], "bytes": 9, "at": 700000002}])"}},
         [](EngineHarness& harness) {
             // Only pid 501 keeps its saved start time, so only its record matches a live process.
             harness.processes.addProcess(501, mailStartTime);
             // Pid 502 now belongs to a process started later; pid 504 has ended.
             harness.processes.addProcess(502, "Fri Mar 15 09:00:00 2024");
             // Notes' record saves no start times, so 503 is continued without a check, while 504
             // no longer exists.
             harness.processes.addProcess(503);
         },
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // Only 501 and 503 are continued: 502's start time differs and 504 is gone. Music is
             // left out of the recovery event for that reason.
             EXPECT_THAT(acceptedSignals(harness.processes),
                         ElementsAre("SIGCONT 501", "SIGCONT 503"));
             EXPECT_THAT(
                 eventMessages(engine),
                 ElementsAre("Recovered from an unclean shutdown — resumed Mail, Notes", started));
             EXPECT_EQ(engine.events()[1].kind, TollwardEvent::Kind::warning);
             // Nothing stays paused, so the paused-list file is removed rather than rewritten as
             // empty.
             EXPECT_FALSE(harness.hasFile("suspended.json"));
             EXPECT_THAT(engine.suspended(), IsEmpty());
         }},
        {"paused apps that are all gone",
         {{"suspended.json", R"([{"app": "Mail", "pids": [501], "bytes": 9, "at": 0}])"}},
         {},
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // Every listed pid is gone, so the file is removed and no recovery event is raised.
             EXPECT_FALSE(harness.hasFile("suspended.json"));
             EXPECT_THAT(eventMessages(engine), ElementsAre(started));
         }},
        {"an empty paused list",
         {{"suspended.json", "[]"}},
         {},
         [](EngineHarness& harness, const TollwardEngine& engine) {
             // An empty list is left on disk untouched and raises no event, unlike a list whose
             // pids have all ended.
             EXPECT_TRUE(harness.hasFile("suspended.json"));
             EXPECT_THAT(eventMessages(engine), ElementsAre(started));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        for (const auto& [name, contents] : c.files) {
            harness.writeFile(name, contents);
        }
        if (c.prepare) {
            c.prepare(harness);
        }
        // Files and processes are in place before construction, because construction is when
        // recovery and loading happen.
        const auto engine = std::make_unique<TollwardEngine>(harness.dependencies(), true);
        EXPECT_TRUE(engine->isRunning());
        c.check(harness, *engine);
    }
}

// A calibration on 15 March records 1 GB minus the 100 MB already counted as its offset. The
// offset survives a restart the next day but is dropped at a start in April, the next cycle.
TEST(TollwardEngineConstructionTests, ACalibrationOutlivesARestartOnlyWithinItsCycle) {
    // The harness starts on 15 March; cycles start on the 1st.
    EngineHarness harness;
    auto engine = harness.makeEngine();
    engine->editBudget([&harness](BudgetStore& budget) {
        budget.add(100 * MB, harness.clock.now(), Calendar());
        budget.calibrate(GB, harness.clock.now(), Calendar());
    });
    engine.reset();

    harness.advance(86400.0);
    engine = harness.makeEngine();
    // The offset is GB - 100 MB, so used bytes read back as 100 MB + (GB - 100 MB) = exactly GB.
    EXPECT_EQ(engine->budget().calibrationOffsetBytes, static_cast<std::int64_t>(GB - 100 * MB));
    EXPECT_EQ(engine->budgetStatus()->usedBytes, GB);
    engine.reset();

    // Not running when April began: the start in April ends March's calibration.
    harness.advance(20 * 86400.0);
    // 21 days after 15 March is 5 April. The offset is reset to 0, the calibration date and day
    // are removed from the saved file, and the reset is logged once under "storage".
    engine = harness.makeEngine();
    EXPECT_EQ(engine->budget().calibrationOffsetBytes, 0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 0u);
    const auto stored = harness.readJson("budget.json").value();
    EXPECT_EQ(stored["calibrationOffsetBytes"], 0);
    EXPECT_FALSE(stored.contains("calibratedAt"));
    EXPECT_FALSE(stored.contains("calibratedDay"));
    EXPECT_THAT(harness.log.sink().messages("storage"),
                ElementsAre("calibration offset of " + std::to_string(GB - 100 * MB) +
                            " bytes set back to 0 — it was made in an earlier billing cycle"));
}

TEST(TollwardEngineConstructionTests, ABudgetFileOfTheEarlierFormLosesNothing) {
    // The harness starts at 12:00 on 15 March 2024 (UTC).
    const std::string fields =
        R"({"planGB": 12.5, "billingCycleStartDay": 1,
            "days": [{"day": "2024-02-20", "bytes": 5000}, {"day": "2024-03-10", "bytes": 7000}],
            "calibrationOffsetBytes": 2000,)";
    // The baseline and gap fields are shared by both cases; only the calibratedAt field between
    // fields and rest differs.
    const std::string rest =
        R"("interfaceBaseline": {"interface": "en5", "totalBytes": 4096, "at": 732188000},
            "unmeasuredGaps": 2, "lastUnmeasuredGapAt": 732100000})";
    // Each case is a budget file plus the calibration date and day the engine is expected to fill
    // in when it reads the file.
    const struct {
        const char* name;
        std::string file;
        // The calibration's date and day once read.
        Date calibratedAt;
        const char* calibratedDay;
    } cases[] = {
        // Before calibrations were dated: its offset counts for the cycle it is read in.
        {"undated", fields + rest, EngineHarness::defaultStart, "2024-03-15"},
        // Dated without a day: the day is that of the date where the file is first read.
        {"dated", fields + R"("calibratedAt": 732120000, )" + rest, Date(732120000), "2024-03-14"},
    };
    // Each case gets a fresh harness, so files from the earlier case do not carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        harness.writeFile("budget.json", c.file);
        auto engine = harness.makeEngine();
        // The expected store is the decoded file with only the calibration date and day added;
        // every other field must load unchanged.
        BudgetStore expected = BudgetStore::decode(c.file).value();
        expected.calibratedAt = c.calibratedAt;
        expected.calibratedDay = c.calibratedDay;
        EXPECT_EQ(engine->budget(), expected);
        // Used bytes are 9000: the 7000 from 10 March, in this cycle, plus the 2000 offset. The
        // 5000 from 20 February belongs to the previous cycle.
        EXPECT_EQ(engine->budgetStatus()->usedBytes, 9000u);
        EXPECT_EQ(engine->budgetStatus()->unmeasuredGaps, 2);
        // After shutdown the saved file loads back equal to the filled-in store, so the added date
        // and day are written out, not held only in memory.
        engine->shutdown();
        EXPECT_EQ(BudgetStore::load("budget.json", harness.directory.path()), expected);
        engine.reset();

        // Twenty days after 15 March is 4 April, a new cycle. The offset is cleared while the
        // daily records are kept as they were.
        harness.advance(20 * 86400.0);
        engine = harness.makeEngine();
        EXPECT_EQ(engine->budget().calibrationOffsetBytes, 0);
        EXPECT_EQ(engine->budget().days, expected.days);
    }
}

TEST(TollwardEngineConstructionTests,
     WithoutAStateDirectoryEverythingIsDefaultAndNothingIsWritten) {
    EngineHarness harness;
    EngineDependencies dependencies = harness.dependencies();
    // A path that does not exist: nothing is read from it, and the test checks below that it is
    // never created either.
    dependencies.stateDirectory = harness.directory.path() / "none";
    const auto engine = std::make_unique<TollwardEngine>(std::move(dependencies), true);
    EXPECT_FALSE(engine->settings().onboarded);
    EXPECT_EQ(engine->settings().sampleInterval, 5.0);
    EXPECT_EQ(engine->liveness(), LivenessStats());
    EXPECT_THAT(eventMessages(*engine), ElementsAre(started));
    EXPECT_FALSE(std::filesystem::exists(harness.directory.path() / "none"));
    // Two tasks are left queued on the executor and not run, so no queued work has written to disk
    // by this point.
    EXPECT_EQ(harness.executor.queuedCount(), 2u);
}

// A ledger cut short is kept as it is when the disk has no room for its copy: after the program
// ran and quit it is still the damaged file, byte for byte. With room, an exact copy is kept and
// the program saves its own ledger.
TEST(TollwardEngineConstructionTests, ADamagedLedgerOutlivesARunWithNoRoomForItsCopy) {
    // A ledger over 1200 KiB whose bucket array never closes, so it cannot decode. It is far
    // larger than the 64 KiB limit set for the full-disk case.
    std::string damaged = R"({"buckets":[)";
    while (damaged.size() < 1200 * 1024) {
        damaged += R"({"at":700000000.0,"usage":{"Mail":123456}},)";
    }
    for (const bool room : {false, true}) {
        SCOPED_TRACE(room ? "room for the copy" : "a disk too full for the copy");
        EngineHarness harness;
        harness.writeFile("ledger.json", damaged);
        // Held only in the full-disk case and reset after the executor is idle, so the files are
        // read back without the limit.
        std::optional<testing::FileSizeLimit> fullDisk;
        if (!room) {
            fullDisk.emplace(64 * 1024);
        }
        const auto engine = harness.makeEngine();
        // Three passes a minute apart give the engine a ledger of its own to save at shutdown.
        for (int pass = 0; pass < 3; ++pass) {
            EngineTestAccess::apply(*engine, testing::passOn("en0", true));
            harness.advance(60);
        }
        engine->shutdown();
        harness.executor.runUntilIdle();
        fullDisk.reset();

        const auto ledger = harness.readText("ledger.json");
        // With no room, ledger.json is still the damaged bytes and no copy exists. With room, the
        // copy is exact and ledger.json now decodes as JSON.
        EXPECT_EQ(ledger == damaged, !room);
        EXPECT_EQ(harness.readText("ledger.json.rejected"),
                  room ? std::optional(damaged) : std::nullopt);
        EXPECT_EQ(harness.readJson("ledger.json").has_value(), room);
    }
}

// Liveness, ledger and history saved beforehand load as they were written, and makeEngine leaves
// the engine stopped with no events.
TEST(TollwardEngineConstructionTests, StateFilesAreRestored) {
    EngineHarness harness;
    const Date now = harness.clock.now();
    LivenessStats liveness;
    liveness.totalTollwardedSeconds = 600;
    liveness.save(harness.directory.path());
    UsageLedger::Snapshot ledger;
    // A 500-byte bucket 30 s ago, so a 60 s window ending now totals 500.
    ledger.buckets.push_back({now.adding(-30), {{"Mail", 500}}, {{"Mail", {101}}}});
    Persistence::saveBytes(ledger.encode(), Persistence::ledgerFile, harness.directory.path());
    EnforcementHistory history;
    history.record("Mail", 500, now.adding(-60), EnforcementAction::suspend, "1min", false,
                   EnforcementHistory::Kind::enforced);
    Persistence::save(history.toJson(), Persistence::enforcementHistoryFile,
                      harness.directory.path());

    const auto engine = harness.makeEngine();
    EXPECT_EQ(engine->liveness(), liveness);
    EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Mail", 60, now), 500u);
    EXPECT_EQ(EngineTestAccess::enforcementHistory(*engine), history);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_THAT(engine->events(), IsEmpty());
}

TEST(TollwardEngineConstructionTests, APausedProcessThatCouldNotBeCheckedStaysListed) {
    EngineHarness harness;
    // Pid 502's saved start is empty, so its record gives nothing to check. Pid 501's check needs
    // ps, which is scripted to time out.
    harness.writeFile("suspended.json", R"([{"app": "Mail", "pids": [501, 502], "starts": [")" +
                                            mailStartTime + R"(", ""], "bytes": 9, "at": 0}])");
    harness.processes.addProcess(501, mailStartTime);
    // Stopped by a signal so the test can see whether recovery continued it.
    EXPECT_TRUE(harness.processes.send(501, SIGSTOP));
    harness.processes.addProcess(502);
    harness.commands.timeOut(ScriptedMachine::tools().ps);
    const auto engine = harness.makeEngine();
    // Pid 502 needed no check; 501's start time could not be read, so it was not touched.
    EXPECT_TRUE(harness.processes.isStopped(501));
    // The event names Mail because 502 was resumed, even though 501 stays paused.
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Recovered from an unclean shutdown — resumed Mail"));
    // Only the pid that could not be checked stays listed, with its start time, and the rewritten
    // file lists 501 alone.
    ASSERT_EQ(engine->suspended().size(), 1u);
    EXPECT_EQ(engine->suspended()[0].pids, std::vector{501});
    EXPECT_EQ(engine->suspended()[0].starts, std::vector{mailStartTime});
    EXPECT_EQ(harness.readJson("suspended.json").value()[0]["pids"], Json::Value::array({501}));

    // Once `ps` answers again, it is resumed like any paused app.
    harness.commands.timeOut(ScriptedMachine::tools().ps, false);
    // With ps answering again, 501's start time matches and it is continued.
    engine->resumeAll(true);
    EXPECT_FALSE(harness.processes.isStopped(501));
}

// Only a stopped process may be one this program paused: one that runs is not listed at the
// start, and one listed then is unlisted by the pass that finds it running again, its shell of
// this run ended. Neither is signalled.
TEST(TollwardEngineConstructionTests, AnUncheckedProcessIsListedOnlyWhileItIsStopped) {
    // Both runs time ps out, so 501's start time is never confirmed. Whether it is listed depends
    // only on whether it is stopped.
    for (const bool runsAtStart : {true, false}) {
        SCOPED_TRACE(runsAtStart ? "running at the start" : "continued after the start");
        EngineHarness harness;
        harness.writeFile("suspended.json", R"([{"app": "Mail", "pids": [501], "starts": [")" +
                                                mailStartTime + R"("], "bytes": 9, "at": 0}])");
        harness.processes.addProcess(501, mailStartTime);
        if (!runsAtStart) {
            // Stopped from outside, so it is listed at the start and a resume shell of this run is
            // launched for it.
            harness.processes.stopFromOutside(501);
        }
        harness.commands.timeOut(ScriptedMachine::tools().ps);
        const auto engine = harness.makeEngine();
        if (!runsAtStart) {
            ASSERT_EQ(engine->suspended().size(), 1u);
            ASSERT_EQ(harness.processes.runningLaunches().size(), 1u);
            // Something else continues 501. The next pass finds it running, unlists it and ends
            // the shell without signalling 501.
            harness.processes.continueFromOutside(501);
            EngineTestAccess::apply(*engine, testing::passOn("en0", true, false));
            harness.executor.runUntilIdle();
        }
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_TRUE(harness.processes.runningLaunches().empty());
        EXPECT_THAT(acceptedSignals(harness.processes), IsEmpty());
        // A missing file reads as an empty array through value_or, so either outcome passes.
        EXPECT_EQ(harness.readJson("suspended.json").value_or(Json::Value::array()),
                  Json::Value::array());
    }
}

// Earlier versions listed an app once for each pause: what of it stays paused is listed once,
// dated from its latest pause, with nothing lost.
// Mail's two entries as an earlier version wrote them, both processes stopped.
void writeMailListedTwice(EngineHarness& harness, const std::string& laterStart) {
    // Two Mail records: 501 at time 0 with 9 bytes, and 501 plus 502 at time 60 with 7 bytes. Each
    // pid is added with its stored start time and stopped.
    harness.writeFile("suspended.json",
                      R"([{"app": "Mail", "pids": [501], "starts": [")" + mailStartTime +
                          R"("], "bytes": 9, "at": 0},
                          {"app": "Mail", "pids": [501, 502], "starts": [")" +
                          mailStartTime + R"(", ")" + laterStart + R"("], "bytes": 7, "at": 60}])");
    for (const std::int32_t pid : {501, 502}) {
        harness.processes.addProcess(pid, pid == 501 ? mailStartTime : laterStart);
        EXPECT_TRUE(harness.processes.send(pid, SIGSTOP));
    }
}

// With ps timing out nothing can be checked, so the two records merge into one entry: pids 501 and
// 502 in first-seen order, the later record's 7 bytes and time 60, and both start times.
TEST(TollwardEngineConstructionTests, AnAppListedTwiceByAnEarlierVersionIsListedOnce) {
    EngineHarness harness;
    const std::string laterStart = "Fri Mar 15 09:00:00 2024";
    writeMailListedTwice(harness, laterStart);
    harness.commands.timeOut(ScriptedMachine::tools().ps);
    const auto engine = harness.makeEngine();

    EXPECT_EQ(engine->suspended(), std::vector{SuspendedApp("Mail", {501, 502}, 7, Date(60),
                                                            {mailStartTime, laterStart})});
    EXPECT_EQ(harness.readJson("suspended.json").value().size(), 1u);
    // Once ps answers, resumeApps continues both pids and the list empties.
    harness.commands.timeOut(ScriptedMachine::tools().ps, false);
    engine->resumeApps({"Mail"}, 0.0);
    EXPECT_FALSE(harness.processes.isStopped(501));
    EXPECT_FALSE(harness.processes.isStopped(502));
    EXPECT_TRUE(engine->suspended().empty());
}

// With ps answering, both pids match and are continued at start, and Mail is named once in the
// recovery event.
TEST(TollwardEngineConstructionTests, AnAppListedTwiceByAnEarlierVersionIsNamedOnceWhenRecovered) {
    EngineHarness harness;
    writeMailListedTwice(harness, "Fri Mar 15 09:00:00 2024");
    const auto engine = harness.makeEngine();

    EXPECT_FALSE(harness.processes.isStopped(501));
    EXPECT_FALSE(harness.processes.isStopped(502));
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Recovered from an unclean shutdown — resumed Mail"));
}

}  // namespace
}  // namespace tollward

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::ScriptedMachine;

// One `ps` run per paused pid with a stored start time, however it answers; a start time
// written in local time by an earlier version still names its process.
TEST(TollwardEngineConstructionTests, RecoveryReadsEachStartTimeOnce) {
    // Each case gives the time zone, the start string stored for 501, a change to the process
    // table, and whether 501 is continued and whether it stays listed.
    const struct {
        const char* name;
        const char* zone;
        std::string stored;
        std::function<void(EngineHarness&)> prepare;
        bool resumed;
        bool stillListed;
    } cases[] = {
        {"ps timed out", "UTC0", mailStartTime,
         [](EngineHarness& harness) { harness.commands.timeOut(ScriptedMachine::tools().ps); },
         false, true},
        {"another process has the pid", "UTC0", mailStartTime,
         [](EngineHarness& harness) {
             // Pid 501 now belongs to a process started an hour after the stored time, so the
             // record no longer names it.
             harness.processes.endProcess(501);
             harness.processes.addProcess(501, "Fri Mar 15 09:00:00 2024");
         },
         false, false},
        {"the same process", "UTC0", mailStartTime, {}, true, false},
        {"the same process, stored in New York time",
         "America/New_York",
         "Fri Mar 15 04:00:00 2024",
         {},
         true,
         false},
        {"another instant in New York time", "America/New_York", "Fri Mar 15 04:00:00 2024",
         [](EngineHarness& harness) {
             // The reused pid's start lies four hours after 501's, so the stored New York time no
             // longer matches.
             harness.processes.endProcess(501);
             harness.processes.addProcess(501, "Fri Mar 15 12:00:00 2024");
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        // The zone stays in effect while the engine starts and compares start times.
        const testing::ScopedTimeZone zone(c.zone);
        harness.writeFile("suspended.json", R"([{"app": "Mail", "pids": [501], "starts": [")" +
                                                c.stored + R"("], "bytes": 9, "at": 0}])");
        harness.processes.addProcess(501, mailStartTime);
        harness.processes.stopFromOutside(501);
        if (c.prepare) {
            c.prepare(harness);
        }
        // makeEngine runs recovery, so every ps call counted below was made during construction.
        const auto engine = harness.makeEngine();

        // Only the start-time query for 501 is counted, not any other ps call the engine makes.
        const std::vector<std::string> query{"-o", "lstart=", "-p", "501"};
        std::size_t runs = 0;
        for (const auto& call : harness.commands.calls(ScriptedMachine::tools().ps)) {
            runs += call.arguments == query ? 1 : 0;
        }
        // Exactly one query in every case, whether ps timed out, answered a different time or
        // matched.
        EXPECT_EQ(runs, 1u);
        EXPECT_EQ(acceptedSignals(harness.processes),
                  c.resumed ? std::vector<std::string>{"SIGCONT 501"} : std::vector<std::string>{});
        EXPECT_EQ(engine->suspended().size(), c.stillListed ? 1u : 0u);
    }
}

// The resume shell a killed run left is ended once this run has taken its app over, and only
// while its pid still names that shell; an app kept paused gets a shell of this run first.
TEST(TollwardEngineConstructionTests, RecoveryEndsTheResumeShellsTheEarlierRunLeft) {
    using testing::RecordingProcessSignals;
    // The earlier run's shell started at 11:50, when Mail was paused, ten minutes before the
    // harness's 12:00.
    const std::string shellStart = "Fri Mar 15 11:50:00 2024";
    const struct {
        const char* name;
        std::string savedStart;
        std::function<void(EngineHarness&)> prepare;
        bool ended;
        std::vector<std::string> launched;
    } cases[] = {
        {"resumed: its shell ends", shellStart, {}, true, {}},
        {"another process has the shell's pid",
         shellStart,
         [](EngineHarness& harness) {
             // The shell's pid now holds a process started at 11:59, so the saved start does not
             // match and nothing is ended.
             harness.processes.endProcess(7001);
             harness.processes.addProcess(7001, "Fri Mar 15 11:59:00 2024");
         },
         false,
         {}},
        {"no start time was saved", "", {}, false, {}},
        {"kept paused: a shell of this run for the rest of its pause",
         shellStart,
         [](EngineHarness& harness) {
             // An empty answer keeps Mail paused, so this run starts its own shell. Its sleep of
             // 1200 is the 1800 s pause less the 600 s already passed.
             harness.commands.answer(ScriptedMachine::tools().ps, {"-o", "lstart=", "-p", "501"},
                                     "");
         },
         true,
         {"sleep 1200; kill -CONT 501 2>/dev/null"}},
        {"kept paused, and no shell of this run could start",
         shellStart,
         [](EngineHarness& harness) {
             harness.commands.answer(ScriptedMachine::tools().ps, {"-o", "lstart=", "-p", "501"},
                                     "");
             // Launches fail, so this run has no shell of its own and the earlier one is left
             // running.
             harness.processes.failLaunches();
         },
         false,
         {"sleep 1200; kill -CONT 501 2>/dev/null"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        // Paused ten minutes ago.
        const double pausedAt = harness.clock.now().adding(-600).secondsSince2001();
        harness.writeFile("suspended.json",
                          R"([{"app": "Mail", "pids": [501], "starts": [")" + mailStartTime +
                              R"("], "bytes": 9, "at": )" + std::to_string(pausedAt) +
                              R"(, "shell": {"pid": 7001, "start": ")" + c.savedStart + R"("}}])");
        harness.processes.addProcess(501, mailStartTime);
        harness.processes.stopFromOutside(501);
        // Pid 7001 has the saved start time and runs a resume script for 501, as the earlier run's
        // shell would.
        harness.processes.addProcess(
            7001, shellStart,
            ScriptedMachine::tools().shell + " -c sleep 1800; kill -CONT 501 2>/dev/null");
        if (c.prepare) {
            c.prepare(harness);
        }
        const auto engine = harness.makeEngine();

        EXPECT_EQ(harness.processes.endedEarlier(),
                  c.ended ? std::vector<std::int32_t>{7001} : std::vector<std::int32_t>{});
        std::vector<std::string> launched;
        for (const auto& launch : harness.processes.launches()) {
            launched.push_back(launch.arguments.back());
        }
        EXPECT_EQ(launched, c.launched);
        // Nothing launched means Mail was resumed and the file removed. When Mail is kept paused
        // and the old shell ended, the file names the shell this run launched.
        if (c.launched.empty()) {
            EXPECT_FALSE(harness.hasFile("suspended.json"));
        } else if (c.ended) {
            // This run's shell is saved in its place.
            EXPECT_EQ(harness.readJson("suspended.json").value()[0]["shell"],
                      Json::parse(
                          R"({"pid": )" + std::to_string(RecordingProcessSignals::firstLaunchPid) +
                          R"(, "start": ")" + RecordingProcessSignals::launchStart(0) + R"("})"));
        }
    }
}

// The file names the shell; only a resume shell that this program started for the app is
// ended. Each made-up process below would pass every other check: it has the saved start time
// and, but where said, runs a resume script of the app's pids. The app is resumed all the same.
TEST(TollwardEngineConstructionTests, RecoveryEndsNothingButAResumeShellOfTheApp) {
    const std::string shellStart = "Fri Mar 15 11:50:00 2024";
    const std::string shell = ScriptedMachine::tools().shell;
    // The resume script for both of Mail's pids, 501 and 503, which the file lists across two Mail
    // records.
    const std::string resumesMail =
        shell + " -c sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 503 2>/dev/null";
    // programPid stands for this program in the recording signals; parent is given as its parent
    // through the ppid answer below.
    const auto self = testing::RecordingProcessSignals::programPid;
    constexpr std::int32_t parent = 4000;
    const struct {
        const char* name;
        std::int32_t pid;
        std::string command;
        bool ended;
    } cases[] = {
        {"pid 0", 0, resumesMail, false},
        {"pid 1", 1, resumesMail, false},
        {"pid -1", -1, resumesMail, false},
        {"this program", self, resumesMail, false},
        {"its parent", parent, resumesMail, false},
        {"a group leader that is no resume shell", 7001, "sleep 1000", false},
        {"a shell running another script", 7001,
         shell + " -c sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 503 2>/dev/null; rm -rf ~",
         false},
        {"a resume shell of a pid listed for another app", 7001,
         shell + " -c sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 502 2>/dev/null", false},
        {"a resume shell of the app", 7001, resumesMail, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const std::string at = std::to_string(harness.clock.now().adding(-600).secondsSince2001());
        const std::string saved =
            R"({"pid": )" + std::to_string(c.pid) + R"(, "start": ")" + shellStart + R"("})";
        harness.writeFile("suspended.json",
                          R"([{"app": "Mail", "pids": [501], "bytes": 9, "at": )" + at +
                              R"(, "shell": )" + saved +
                              R"(}, {"app": "Music", "pids": [502], "bytes": 9, "at": )" + at +
                              R"(}, {"app": "Mail", "pids": [503], "bytes": 9, "at": )" + at +
                              R"(, "shell": )" + saved + "}]");
        // The records save no start times for these pids, so all three are continued without a
        // check, in every case.
        for (const std::int32_t paused : {501, 502, 503}) {
            harness.processes.addProcess(paused);
        }
        harness.processes.addProcess(c.pid, shellStart, c.command);
        // The ppid query for this program answers 4000, so the "its parent" case names the
        // program's own parent.
        harness.commands.answer(ScriptedMachine::tools().ps,
                                {"-o", "ppid=", "-p", std::to_string(self)},
                                std::to_string(parent) + "\n");
        const auto engine = harness.makeEngine();

        // Only the true resume shell of Mail is ended. Every other pid is left running with the
        // reason logged, and no case launches a new shell.
        EXPECT_EQ(harness.processes.endedEarlier(),
                  c.ended ? std::vector<std::int32_t>{c.pid} : std::vector<std::int32_t>{});
        EXPECT_THAT(acceptedSignals(harness.processes),
                    ElementsAre("SIGCONT 501", "SIGCONT 502", "SIGCONT 503"));
        EXPECT_THAT(harness.processes.launches(), IsEmpty());
        const auto logged = harness.log.sink().messages("storage");
        if (c.ended) {
            EXPECT_THAT(logged, IsEmpty());
        } else {
            EXPECT_THAT(logged,
                        ElementsAre("left alone pid " + std::to_string(c.pid) +
                                    ", which suspended.json names as the resume shell of Mail: "
                                    "not plainly one this program started"));
        }
    }
}

// A run killed after starting a resume shell and before saving it leaves a shell the file does
// not name. The next start ends it only when it plainly is one: a group leader running a resume
// script for pids the file lists for one app, started after that app's first pause.
TEST(TollwardEngineConstructionTests, RecoveryEndsAnUnsavedResumeShellOfTheAppOnly) {
    const std::string shell = ScriptedMachine::tools().shell;
    const std::string resumesMail =
        shell + " -c sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 503 2>/dev/null";
    // 11:45 is after Mail's first pause at 11:40, twenty minutes before the harness's 12:00.
    const std::string afterThePause = "Fri Mar 15 11:45:00 2024";
    const auto self = testing::RecordingProcessSignals::programPid;
    // 11:39:59, one second before the first pause, still counts as after it; 11:30 does not.
    const struct {
        const char* name;
        std::int32_t pid;
        std::int32_t group;
        std::string start;
        std::string command;
        bool ended;
    } cases[] = {
        {"a resume shell of the app", 7001, 7001, afterThePause, resumesMail, true},
        {"started in the second before the pause was saved", 7001, 7001, "Fri Mar 15 11:39:59 2024",
         resumesMail, true},
        {"started before the app's first pause", 7001, 7001, "Fri Mar 15 11:30:00 2024",
         resumesMail, false},
        {"not leading its group", 7001, 7000, afterThePause, resumesMail, false},
        {"resuming pids of two apps", 7001, 7001, afterThePause,
         shell + " -c sleep 1800; kill -CONT 501 2>/dev/null; kill -CONT 502 2>/dev/null", false},
        {"running another script", 7001, 7001, afterThePause, resumesMail + "; rm -rf ~", false},
        {"pid 1", 1, 1, afterThePause, resumesMail, false},
        {"this program", self, self, afterThePause, resumesMail, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        // Turns minutes before now into the seconds-since-2001 value the file stores.
        const auto pausedAt = [&harness](int minutesAgo) {
            return std::to_string(
                harness.clock.now().adding(-60.0 * minutesAgo).secondsSince2001());
        };
        // Mail is paused twice, 20 and 10 minutes ago, and Music once, and none of the records
        // names a shell.
        harness.writeFile(
            "suspended.json",
            R"([{"app": "Mail", "pids": [501], "bytes": 9, "at": )" + pausedAt(20) +
                R"(}, {"app": "Music", "pids": [502], "bytes": 9, "at": )" + pausedAt(20) +
                R"(}, {"app": "Mail", "pids": [503], "bytes": 9, "at": )" + pausedAt(10) + "}]");
        for (const std::int32_t paused : {501, 502, 503}) {
            harness.processes.addProcess(paused);
        }
        harness.processes.addProcess(c.pid, c.start, c.command);
        // The full ps table lists only the candidate, owned by 501 in the given group. A pid that
        // differs from its group is not a group leader.
        harness.commands.answer(
            ScriptedMachine::tools().ps, ProcessTable::psArguments,
            std::to_string(c.pid) + " 501 " + std::to_string(c.group) + " /usr/bin/dash\n");
        const auto engine = harness.makeEngine();

        // The candidate is ended only in the two leading cases, and the log line says it was
        // unsaved. The other cases log nothing.
        EXPECT_EQ(harness.processes.endedEarlier(),
                  c.ended ? std::vector<std::int32_t>{c.pid} : std::vector<std::int32_t>{});
        EXPECT_THAT(acceptedSignals(harness.processes),
                    ElementsAre("SIGCONT 501", "SIGCONT 502", "SIGCONT 503"));
        const auto logged = harness.log.sink().messages("storage");
        if (c.ended) {
            EXPECT_THAT(logged, ElementsAre("ended pid 7001, a resume shell of Mail that an "
                                            "earlier run started but did not save"));
        } else {
            EXPECT_THAT(logged, IsEmpty());
        }
    }
}

// Real processes, in a pid namespace of its own whose pid 1 this test is, leading its group as
// an init does, so that a faulty guard reaches nothing outside: the records name this very
// process, a sleeper in a session of its own and a true resume shell of an earlier run.
TEST(TollwardEngineConstructionTests, RecoveryInAPidNamespaceEndsTheEarlierResumeShellOnly) {
    // Outside a namespace, the test reruns itself inside a new pid namespace and returns; only the
    // inner run reaches the checks.
    if (!testing::PidNamespace::isInside()) {
        testing::PidNamespace::runCurrentTest();
        return;
    }
    ASSERT_EQ(::getpid(), 1) << "only pid 1 of a namespace of its own may run this";
    ASSERT_EQ(::setpgid(0, 0), 0);
    ShellCommandRunner runner;
    EngineHarness harness;
    // paused stands for Mail's process. The sleeper is an unrelated process that Notes' record
    // names as its shell.
    testing::SleepingChild paused;
    const auto sleeper = testing::SleepingChild::inSessionOfItsOwn();
    // Once they sleep, they run /bin/sleep and no longer this test's code.
    ASSERT_TRUE(testing::waitFor([&] { return paused.state() == 'S' && sleeper->state() == 'S'; }));
    // Stops the child and waits until it reports state 'T', so its record describes a stopped
    // process.
    ASSERT_EQ(::kill(paused.pid(), SIGSTOP), 0);
    ASSERT_TRUE(testing::waitFor([&] { return paused.state() == 'T'; }));
    std::optional<std::int32_t> shell;
    {
        // An Enforcer over real signals plays the earlier run. It starts a real resume shell for
        // the child, and the shell outlives the Enforcer when the block ends.
        SystemProcessSignals earlierRun;
        shell = Enforcer(runner, earlierRun, harness.executor)
                    .scheduleAutoResume({paused.pid()}, Enforcer::autoResumeSeconds);
    }
    ASSERT_TRUE(shell.has_value());
    // The shell and its sleep.
    ASSERT_TRUE(testing::waitFor([&] { return testing::ProcStat::groupMembers(*shell) == 2; }));

    SystemProcessSignals signals;
    Enforcer reading(runner, signals, harness.executor);
    // Builds a record with the real start time of each pid and of the shell. value() throws if any
    // start time cannot be read.
    const auto record = [&](const char* app, std::vector<std::int32_t> pids,
                            std::int32_t shellPid) {
        std::string starts;
        std::string listed;
        for (const std::int32_t pid : pids) {
            listed += (listed.empty() ? "" : ", ") + std::to_string(pid);
            starts += (starts.empty() ? "\"" : ", \"") + reading.startTime(pid).value() + "\"";
        }
        return R"({"app": ")" + std::string(app) + R"(", "pids": [)" + listed +
               R"(], "starts": [)" + starts + R"(], "bytes": 0, "at": )" +
               std::to_string(harness.clock.now().adding(-60).secondsSince2001()) +
               R"(, "shell": {"pid": )" + std::to_string(shellPid) + R"(, "start": ")" +
               reading.startTime(shellPid).value() + R"("}})";
    };
    // Mail names the real resume shell; Music names pid 1, this test itself; Notes names the
    // sleeper. Music and Notes list no pids.
    harness.writeFile("suspended.json", "[" + record("Mail", {paused.pid()}, *shell) + ", " +
                                            record("Music", {}, 1) + ", " +
                                            record("Notes", {}, sleeper->pid()) + "]");

    // The engine gets the real runner and signals in place of the scripted ones and keeps the
    // harness's other dependencies.
    EngineDependencies given = harness.dependencies();
    const auto engine = std::make_unique<TollwardEngine>(
        EngineDependencies{runner, signals, given.executor, given.clock, given.calendar,
                           given.stateDirectory, given.tools, given.addressScan, given.notifier,
                           given.capabilities, given.updateCheck, given.explain});

    // The shell's group empties and the child is sleeping again, while the sleeper is untouched.
    // The two refusals are logged in record order.
    EXPECT_TRUE(testing::waitFor([&] { return testing::ProcStat::groupMembers(*shell) == 0; }));
    EXPECT_TRUE(testing::waitFor([&] { return paused.state() == 'S'; }));
    EXPECT_EQ(sleeper->state(), 'S');
    const std::string leftAlone = ", which suspended.json names as the resume shell of ";
    EXPECT_THAT(
        harness.log.sink().messages("storage"),
        ElementsAre("left alone pid 1" + leftAlone + "Music: not plainly one this program started",
                    "left alone pid " + std::to_string(sleeper->pid()) + leftAlone +
                        "Notes: not plainly one this program started"));
}

// Paused under one time zone, the program dies; started under another, it resumes the app.
TEST(TollwardEngineConstructionTests, RecoveryResumesAnAppPausedUnderAnotherTimeZone) {
    // A real sleeping child whose start time is read under New York time and stored in that form.
    testing::SleepingChild child;
    SystemProcessSignals signals;
    ShellCommandRunner runner;
    EngineHarness harness;
    std::optional<std::string> startedThen;
    {
        const testing::ScopedTimeZone zone("America/New_York");
        startedThen = Enforcer(runner, signals, harness.executor).startTime(child.pid());
    }
    ASSERT_TRUE(startedThen.has_value());
    // Stopped and confirmed stopped before the record is written, so recovery has a stopped
    // process to continue.
    ASSERT_EQ(::kill(child.pid(), SIGSTOP), 0);
    ASSERT_TRUE(testing::waitFor([&child] { return child.state() == 'T'; }));
    harness.writeFile("suspended.json", R"([{"app": "sleep", "pids": [)" +
                                            std::to_string(child.pid()) + R"(], "starts": [")" +
                                            *startedThen + R"("], "bytes": 0, "at": 0}])");

    // The engine starts under Tokyo time, so recovery must recognise a start time written in
    // another zone.
    const testing::ScopedTimeZone zone("Asia/Tokyo");
    EngineDependencies given = harness.dependencies();
    const auto engine = std::make_unique<TollwardEngine>(
        EngineDependencies{runner, signals, given.executor, given.clock, given.calendar,
                           given.stateDirectory, given.tools, given.addressScan, given.notifier,
                           given.capabilities, given.updateCheck, given.explain});

    // The child leaves state 'T' once recovery continues it, and the file is removed since nothing
    // stays paused.
    EXPECT_TRUE(testing::waitFor([&child] { return child.state() != 'T'; }));
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Recovered from an unclean shutdown — resumed sleep"));
    EXPECT_FALSE(harness.hasFile("suspended.json"));
}

}  // namespace
}  // namespace tollward

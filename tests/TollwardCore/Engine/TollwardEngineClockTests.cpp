#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TollwardCore/Engine/ClockSettling.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward::engine_clock_tests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using testing::EngineHarness;
using testing::eventMessages;
using testing::GB;
using testing::MB;
using ::testing::Not;

// When the last run ended, by a clock that was right.
constexpr Date lastRun = EngineHarness::defaultStart;
// Mail's bytes in the last run's final hour, which cross the 1 h rule.
constexpr std::uint64_t lastHour = 756000;
constexpr double hour = 3600.0;

// What the last run left: Mail's last hour, a pause of it ten minutes before the end (still
// stopped, its start time unreadable, so kept), that pause's record and loop-breaker notice, a
// calibration an hour before the end, and a 1 h rule at "Notify" that Mail's last hour crosses.
void writeLastRun(EngineHarness& harness) {
    const auto& directory = harness.directory.path();
    UsageLedger::Snapshot ledger;
    ledger.interface = "en0";
    ledger.buckets.push_back({lastRun.adding(-300), {{"Mail", 500000}}, {{"Mail", {501}}}});
    ledger.buckets.push_back({lastRun.adding(-10), {{"Mail", 256000}}, {{"Mail", {501}}}});
    Persistence::saveBytes(ledger.encode(), Persistence::ledgerFile, directory);
    EnforcementHistory history;
    history.record("Mail", 4 * MB, lastRun.adding(-600), EnforcementAction::suspend, "1h", false,
                   EnforcementHistory::Kind::enforced);
    history.markNoticed("Mail", lastRun.adding(-600));
    Persistence::save(history.toJson(), Persistence::enforcementHistoryFile, directory);
    BudgetStore budget(30, 1);
    budget.calibrate(GB, lastRun.adding(-hour), Calendar());
    budget.save(Persistence::budgetFile, directory);
    const std::string mailStart = "Fri Mar 15 08:00:00 2024";
    harness.writeFile("suspended.json",
                      R"([{"app": "Mail", "pids": [501], "starts": [")" + mailStart +
                          R"("], "bytes": 9, "at": )" +
                          std::to_string(lastRun.adding(-600).secondsSince2001()) + "}]");
    harness.processes.addProcess(501, mailStart);
    harness.processes.stopFromOutside(501);
    harness.commands.answer(SystemToolPaths::current().ps, {"-o", "lstart=", "-p", "501"}, "");
    SettingsFile::save(
        testing::settingsWithRules({testing::rule(hour, 700000, ActionLevel::notify)}), directory);
}

// Seconds from the end of the last run to each time it kept, as the engine holds them: Mail's
// buckets, the record, the notice, the calibration and the pause, while it is listed.
std::vector<double> keptTimes(const TollwardEngine& engine) {
    std::vector<double> times;
    const auto since = [&times](Date at) { times.push_back(at.secondsSince(lastRun)); };
    for (const auto& bucket : EngineTestAccess::ledger(engine).snapshot().buckets) {
        if (bucket.usage.contains("Mail")) {
            since(bucket.at);
        }
    }
    const EnforcementHistory& history = EngineTestAccess::enforcementHistory(engine);
    for (const auto& record : history.records) {
        since(record.at);
    }
    for (const auto& [app, at] : history.lastNoticeAt) {
        since(at);
    }
    since(engine.budget().calibratedAt.value());
    for (const SuspendedApp& entry : engine.suspended()) {
        since(entry.at);
    }
    return times;
}

// The same times as the files hold them.
std::vector<double> savedTimes(EngineHarness& harness) {
    harness.executor.runUntilIdle();
    std::vector<double> times;
    const auto since = [&times](const Json::Value& at) {
        times.push_back(Date(at.get<double>()).secondsSince(lastRun));
    };
    const auto history = harness.readJson("enforcement-history.json").value();
    since(history["records"][0]["at"]);
    since(history["lastNoticeAt"]["Mail"]);
    since(harness.readJson("budget.json").value()["calibratedAt"]);
    for (const auto& entry : harness.readJson("suspended.json").value_or(Json::Value::array())) {
        since(entry["at"]);
    }
    return times;
}

std::vector<double> movedBack(std::vector<double> times, double step) {
    for (double& at : times) {
        at -= step;
    }
    return times;
}

// A pass on the hotspot that reads no traffic: the clock is read, pauses that are due end and
// the rules are held against the ledger.
void pass(TollwardEngine& engine) {
    TickInputs inputs;
    inputs.status = {true, "en0", "172.20.10.1", "en0 · hotspot"};
    inputs.sampled = true;
    inputs.nettopCSV = "";
    EngineTestAccess::apply(engine, inputs);
}

const std::string mailWarned = "Mail used " + TollwardEngine::format(lastHour) + " in 1h";

// A pass on the hotspot in which Docker's one connection has sent `sent` bytes since it opened.
TickInputs dockerSent(std::uint64_t sent) {
    TickInputs inputs;
    inputs.status = {true, "en0", "172.20.10.1", "en0 · hotspot"};
    inputs.sampled = true;
    inputs.nettopCSV =
        "time,,interface,bytes_in,bytes_out,\n"
        "12:00:00.000000,Docker.52001,,0,0,\n"
        "12:00:00.000000,tcp4 172.20.10.2:52001<->17.57.144.20:443,en0,0," +
        std::to_string(sent) + ",\n";
    inputs.psOutput = "52001 501 52001 /Applications/Docker.app/Contents/MacOS/Docker\n";
    return inputs;
}

// Settings without rules, so the ledger keeps an hour, and Docker set to always block: it is
// asked about once it sends a quarter mebibyte in a minute.
void blockDocker(EngineHarness& harness) {
    TollwardSettings settings = testing::settingsWithRules({});
    settings.setPolicy(AppPolicy::always, "Docker");
    SettingsFile::save(settings, harness.directory.path());
}

// Seconds from the end of the last run to each bucket that counts the app's usage, in the order
// kept; with no app, to every bucket.
std::vector<double> usageTimes(const UsageLedger::Snapshot& ledger, const std::string& app = "") {
    std::vector<double> times;
    for (const auto& bucket : ledger.buckets) {
        if (app.empty() || bucket.usage.contains(app)) {
            times.push_back(bucket.at.secondsSince(lastRun));
        }
    }
    return times;
}

UsageLedger::Snapshot savedLedger(EngineHarness& harness) {
    harness.executor.runUntilIdle();
    return UsageLedger::Snapshot::decode(harness.readText("ledger.json").value_or("")).value();
}

// Seconds from the end of the last run to each record, in the order kept.
std::vector<double> recordTimes(const EnforcementHistory& history) {
    std::vector<double> times;
    for (const auto& record : history.records) {
        times.push_back(record.at.secondsSince(lastRun));
    }
    return times;
}

EnforcementHistory savedHistory(EngineHarness& harness) {
    return EnforcementHistory::fromJson(harness.readText("enforcement-history.json").value_or(""))
        .value();
}

// A clock that is wrong at boot and set right by network time soon after is the commonest:
// behind (a hardware clock in local time west of UTC) or ahead (east of it). The step moves
// only what this run stamped (here a snooze); the last run's times stay as they were kept, and
// its usage counts in its windows once the clock is right.
TEST(TollwardEngineClockTests, AClockSetRightInTheFirstMinutesMovesNothingTheLastRunKept) {
    const struct {
        const char* name;
        double clockError;  // at the start
        std::vector<double> kept;
    } cases[] = {
        {"behind", -3 * hour, {-300, -10, -600, -600, -hour, -600}},
        // Ahead, the pause looked due at the start and ended.
        {"ahead", 3 * hour, {-300, -10, -600, -600, -hour}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness(lastRun.adding(c.clockError));
        writeLastRun(harness);
        const auto engine = harness.makeEngine();
        const Date start = harness.clock.now();
        engine->snooze("Other", 24 * 60.0);
        pass(*engine);
        EXPECT_EQ(engine->totalBytes("Mail", hour, start), 0u);

        harness.advance(15);
        harness.clock.shift(-c.clockError);
        pass(*engine);
        EXPECT_EQ(keptTimes(*engine), c.kept);
        EXPECT_EQ(engine->totalBytes("Mail", hour, harness.clock.now()), lastHour);
        // Told as the batch lets it go, at the next pass.
        harness.advance(5);
        pass(*engine);
        EXPECT_THAT(eventMessages(*engine), Contains(mailWarned));
        // A step forward moves nothing; one back moves what this run stamped by what the clock
        // lost since it was last read, at the start.
        const double lost = std::max(0.0, c.clockError - 15);
        EXPECT_EQ(engine->snoozedUntil().at("Other"), start.adding(24 * hour - lost));

        harness.advance(ClockSettling::seconds);
        pass(*engine);
        EXPECT_EQ(keptTimes(*engine), c.kept) << "settled, nothing lies later than the start";
        EXPECT_EQ(savedTimes(harness), std::vector<double>(c.kept.begin() + 2, c.kept.end()));
    }
}

// A clock that stays behind is a clock set back between the runs, once it has had its settling
// minutes: until then nothing is warned about for what the last run kept later than the clock;
// then all of it moves back by one step, its latest time to this run's start, so that its usage
// leaves the hour an hour after the start and its pause keeps what was left of it.
TEST(TollwardEngineClockTests, AClockStillBehindOnceSettledMovesTheLastRunsTimesToTheStart) {
    EngineHarness harness(lastRun.adding(-25 * hour));
    writeLastRun(harness);
    const auto engine = harness.makeEngine();
    harness.executor.runUntilIdle();
    const Date start = harness.clock.now();
    // A pause that lies ahead of the clock is given its whole length for now.
    ASSERT_EQ(harness.processes.launches().size(), 1u);
    EXPECT_EQ(harness.processes.launches()[0].arguments.back(),
              "sleep 1800; kill -CONT 501 2>/dev/null");
    for (const double awake : {0.0, 150.0, ClockSettling::seconds - 1}) {
        harness.advance(awake - harness.executor.awakeSeconds());
        pass(*engine);
        EXPECT_EQ(engine->totalBytes("Mail", hour, harness.clock.now()), 0u) << awake;
    }
    EXPECT_THAT(eventMessages(*engine), Not(Contains(mailWarned)));
    const std::vector<double> kept{-300, -10, -600, -600, -hour, -600};
    EXPECT_EQ(keptTimes(*engine), kept);

    harness.advance(1);
    const double step = lastRun.adding(-10).secondsSince(start);
    const std::vector<double> moved = keptTimes(*engine);
    EXPECT_EQ(moved, movedBack(kept, step));
    EXPECT_EQ(*std::max_element(moved.begin(), moved.end()), start.secondsSince(lastRun));
    EXPECT_EQ(savedTimes(harness), movedBack({-600, -600, -hour, -600}, step));
    pass(*engine);
    harness.advance(5);
    pass(*engine);
    EXPECT_THAT(eventMessages(*engine), Contains(mailWarned)) << "its last minutes are recent";
    EXPECT_EQ(engine->totalBytes("Mail", hour, start.adding(hour)), 256000u);
    EXPECT_EQ(engine->totalBytes("Mail", hour, start.adding(hour + 0.5)), 0u);

    // Paused 590 s before the start, it ends 1210 s after it.
    harness.advance(start.adding(1209).secondsSince(harness.clock.now()));
    pass(*engine);
    EXPECT_TRUE(harness.processes.isStopped(501));
    harness.advance(2);
    pass(*engine);
    EXPECT_FALSE(harness.processes.isStopped(501));
    EXPECT_TRUE(engine->suspended().empty());
}

// Past the settling minutes a step back moves everything, the last run's times with this run's.
TEST(TollwardEngineClockTests, AStepAfterTheFirstMinutesMovesEverything) {
    EngineHarness harness(lastRun.adding(60));
    writeLastRun(harness);
    const auto engine = harness.makeEngine();
    harness.advance(600);
    pass(*engine);
    const std::vector<double> kept{-300, -10, -600, -600, -hour, -600};
    ASSERT_EQ(keptTimes(*engine), kept);

    harness.clock.shift(-2 * hour);
    pass(*engine);
    EXPECT_EQ(keptTimes(*engine), movedBack(kept, 2 * hour));
    EXPECT_EQ(savedTimes(harness), movedBack({-600, -600, -hour, -600}, 2 * hour));
}

// A run whose clock is 3 hours behind the last run's ends in its settling minutes, 120 s awake,
// and the next starts at once, the clock still behind. Once that one has settled, the usage and
// the ask the short run stamped stay where it stamped them, in the files and in the windows; of
// what the run before it kept, what lies later than the start moves back, its latest to the start.
TEST(TollwardEngineClockTests, ARunEndedWhileSettlingKeepsItsOwnTimesInTheNextRun) {
    EngineHarness harness(lastRun.adding(-3 * hour));
    writeLastRun(harness);
    blockDocker(harness);
    auto engine = harness.makeEngine();
    // A pass every 5 s; Docker sends 1.1 MB in the first minute, then nothing.
    for (std::uint64_t passes = 0; passes < 24; ++passes) {
        EngineTestAccess::apply(*engine, dockerSent(std::min<std::uint64_t>(passes, 11) * 100000));
        harness.advance(5);
    }
    harness.advance(120 - harness.executor.awakeSeconds());
    engine->shutdown();
    engine.reset();
    const std::vector<double> sentAt = usageTimes(savedLedger(harness), "Docker");
    ASSERT_EQ(sentAt.size(), 11u);
    const std::vector<double> recorded = recordTimes(savedHistory(harness));
    ASSERT_EQ(recorded.size(), 2u);
    const double askedAt = recorded[1];

    // Its first pass stamps a bucket at the start, where the latest of the run before lands.
    engine = harness.makeEngine();
    const double start = harness.clock.now().secondsSince(lastRun);
    pass(*engine);
    harness.advance(ClockSettling::seconds);
    pass(*engine);
    const Date now = harness.clock.now();
    const UsageLedger::Snapshot ledger = EngineTestAccess::ledger(*engine).snapshot();
    EXPECT_EQ(usageTimes(ledger, "Docker"), sentAt);
    EXPECT_EQ(engine->totalBytes("Docker", hour, now), 1100000u);
    EXPECT_EQ(usageTimes(ledger, "Mail"), (std::vector<double>{start - 290, start}));
    const EnforcementHistory& history = EngineTestAccess::enforcementHistory(*engine);
    EXPECT_EQ(recordTimes(history), (std::vector<double>{start - 590, askedAt}));
    EXPECT_EQ(history.askCount("Docker", now, hour), 1u);
    EXPECT_EQ(history.lastNoticeAt.at("Mail").secondsSince(lastRun), start - 590);
    EXPECT_EQ(engine->budget().calibratedAt.value().secondsSince(lastRun), start - 3590);
    const std::vector<double> kept = usageTimes(ledger);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end()) << "one bucket a time";

    engine->shutdown();
    EXPECT_EQ(usageTimes(savedLedger(harness), "Docker"), sentAt);
    EXPECT_EQ(recordTimes(savedHistory(harness)), (std::vector<double>{start - 590, askedAt}));
}

// What a run keeps of the times of the runs before it: those no older than `retention` before
// the last of them, the newest the run before stamped; then its own.
std::vector<double> keptAfterARun(std::vector<double> before, double retention,
                                  const std::vector<double>& own) {
    if (!before.empty()) {
        const double oldest = before.back() - retention;
        std::erase_if(before, [oldest](double at) { return at < oldest; });
    }
    before.insert(before.end(), own.begin(), own.end());
    return before;
}

// Fifteen runs of 80 s, 20 minutes apart, as a crash loop or a quick quit after each login makes
// them: none lasts until its clock has settled, yet the ledger and the history never hold more
// than each one's retention before the newest time of the run before, and that run's own. An
// ask kept from 7 hours before the first run is gone after the second.
TEST(TollwardEngineClockTests, ShortRunsInARowKeepNoMoreThanTheRunBeforeWould) {
    EngineHarness harness(lastRun);
    blockDocker(harness);
    EnforcementHistory earlier;
    earlier.record("Docker", 300000, lastRun.adding(-7 * hour), std::nullopt, std::nullopt, false,
                   EnforcementHistory::Kind::asked);
    Persistence::save(earlier.toJson(), Persistence::enforcementHistoryFile,
                      harness.directory.path());
    std::vector<double> buckets;
    std::vector<double> records{-7 * hour};
    for (int run = 1; run <= 15; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const double startedAwake = harness.executor.awakeSeconds();
        const auto engine = harness.makeEngine();
        // A pass every 5 s, each a bucket; asked about once 300 000 bytes lie within a minute.
        const double start = harness.clock.now().secondsSince(lastRun);
        std::vector<double> passes;
        for (std::uint64_t sent = 0; sent < 800000; sent += 50000) {
            passes.push_back(harness.clock.now().secondsSince(lastRun));
            EngineTestAccess::apply(*engine, dockerSent(sent));
            harness.advance(5);
        }
        harness.advance(startedAwake + 80 - harness.executor.awakeSeconds());
        engine->shutdown();
        buckets = keptAfterARun(buckets, hour, passes);
        records = keptAfterARun(records, EnforcementHistory::windowSeconds, {start + 30});
        EXPECT_EQ(usageTimes(savedLedger(harness)), buckets);
        EXPECT_EQ(recordTimes(savedHistory(harness)), records);
        harness.advance(20 * 60.0 - 80);
    }
    // The last run's 16 and, of the runs before, what lies within an hour before the final pass
    // of the one before: three whole runs and the final pass of a fourth.
    EXPECT_EQ(buckets.size(), 65u);
    EXPECT_EQ(records.size(), 15u);
}

}  // namespace
}  // namespace tollward::engine_clock_tests

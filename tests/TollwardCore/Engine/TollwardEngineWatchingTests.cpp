#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using testing::EngineBuilder;
using testing::EngineHarness;
using testing::eventMessages;
using testing::fixture;
using ::testing::IsEmpty;
using testing::ScriptedCommandRunner;
using testing::ScriptedMachine;

const SystemToolPaths& tools = ScriptedMachine::tools();
const std::string hotspotEvent = "📶 en0 · gateway 172.20.10.1 (hotspot range)";
const std::string homeEvent = "🏠 en0 · gateway 192.168.1.1 · not metered";

constexpr std::uint64_t counterIn = 9876543210;
constexpr std::uint64_t counterOut = 543210987;

// How often the traffic snapshot and the process table were read; they go together.
std::size_t trafficReads(const ScriptedMachine& machine) {
    EXPECT_EQ(machine.tableReads(), machine.runs(tools.nettop));
    return machine.runs(tools.nettop);
}

TEST(TollwardEngineWatchingTests, WatchesAHotspotFromConstructionToTheFilesOnDisk) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    const auto engine = std::make_unique<TollwardEngine>(harness.dependencies(), true);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_THAT(eventMessages(*engine), ElementsAre("Tollward Pro started · 2 rules"));
    // The route has not been looked at yet, so the idle pace comes first.
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(30.0));

    // The first pass runs at once.
    harness.executor.runUntilIdle();
    EXPECT_EQ(engine->status(), (MeteredStatus{true, "en0", "172.20.10.1",
                                               "en0 · gateway 172.20.10.1 (hotspot range)"}));
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Tollward Pro started · 2 rules", hotspotEvent));
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(5.0));
    EXPECT_EQ(trafficReads(machine), 1u);
    EXPECT_EQ(machine.tableReads(), 1u);
    // The first snapshot only lays the counters' baselines.
    EXPECT_THAT(engine->usage(), IsEmpty());
    EXPECT_EQ(engine->sampling().completedTicks, 1);

    machine.snapshot(fixture("nettop-snapshot-5s-later.csv"));
    machine.counters(counterIn + 3'000'000, counterOut + 400'000);
    harness.advance(5.0);
    // Chrome's helper counts under Chrome; the gateway and discovery traffic do not count.
    EXPECT_THAT(engine->usage(), ElementsAre(AppUsage{"Google Chrome", 2'061'000, {812}},
                                             AppUsage{"zoom.us", 700'000, {4711}}));
    EXPECT_EQ(engine->liveness().totalTollwardedSeconds, 5.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 3'400'000u);
    EXPECT_EQ(engine->sampling().completedTicks, 2);

    // The first pass saved; the next save comes 30 s later.
    const auto savedLedger = [&harness] {
        return Persistence::load(Persistence::ledgerFile, UsageLedger::Snapshot::decode,
                                 harness.directory.path())
            .value()
            .buckets;
    };
    harness.advance(20.0);
    EXPECT_EQ(savedLedger().size(), 1u);
    harness.advance(5.0);
    const auto buckets = savedLedger();
    ASSERT_EQ(buckets.size(), 7u);
    EXPECT_EQ(buckets[1].usage.at("Google Chrome"), 2'061'000u);
    EXPECT_EQ(LivenessStats::load(harness.directory.path())->totalTollwardedSeconds, 30.0);
    EXPECT_EQ(BudgetStore::load("budget.json", harness.directory.path())
                  ->status(harness.clock.now(), Calendar())
                  .usedBytes,
              3'400'000u);
}

TEST(TollwardEngineWatchingTests, OffTheHotspotOnlyTheRouteIsWatchedAndNothingIsCharged) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    machine.home();
    machine.counters(1'000, 1'000);
    const auto engine = harness.makeEngine();
    engine->start();
    harness.executor.runUntilIdle();
    EXPECT_THAT(eventMessages(*engine), ElementsAre("Tollward Pro started · 2 rules", homeEvent));
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(30.0));
    EXPECT_EQ(trafficReads(machine), 0u);
    EXPECT_EQ(harness.commands.calls(tools.netstat).size(), 0u);

    // The phone's hotspot on the same Wi-Fi interface: no change of network, only the pace.
    machine.hotspot();
    harness.advance(30.0);
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(5.0));
    EXPECT_EQ(engine->events().size(), 2u);
    EXPECT_EQ(trafficReads(machine), 1u);
    machine.counters(1'500, 1'500);
    harness.advance(5.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 1'000u);
    ASSERT_TRUE(engine->budget().interfaceBaseline.has_value());

    // Home again: the counters' baseline goes, so what moves at home is never charged.
    machine.home();
    machine.counters(900'000, 900'000);
    harness.advance(5.0);
    EXPECT_EQ(engine->budget().interfaceBaseline, std::nullopt);
    EXPECT_FALSE(
        BudgetStore::load("budget.json", harness.directory.path())->interfaceBaseline.has_value());
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(30.0));
    machine.hotspot();
    machine.counters(1'000'000, 1'000'000);
    harness.advance(30.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 1'000u);
    machine.counters(1'000'100, 1'000'100);
    harness.advance(5.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 1'200u);
    EXPECT_EQ(engine->events().size(), 2u);
}

TEST(TollwardEngineWatchingTests, OnlyARealAnswerOfNoRouteCountsAsAChangeOfNetwork) {
    const std::vector<std::string> routeQuery{"-n", "get", "default"};
    const struct {
        const char* name;
        std::function<void(ScriptedCommandRunner&)> between;
        const char* interface;
        std::vector<std::string> events;
    } cases[] = {
        {"the lookup timed out",
         [](ScriptedCommandRunner& commands) { commands.timeOut(tools.route); },
         "en0",
         {"route 超时未返回，本轮采样已跳过"}},
        {"no default route",
         [&routeQuery](ScriptedCommandRunner& commands) {
             commands.answer(tools.route, routeQuery, fixture("network/route-offline.txt"));
         },
         "",
         {hotspotEvent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        ScriptedMachine machine(harness);
        const auto engine = std::make_unique<TollwardEngine>(harness.dependencies(), true);
        harness.executor.runUntilIdle();
        machine.snapshot(fixture("nettop-snapshot-5s-later.csv"));
        harness.advance(5.0);
        const auto before = engine->events().size();

        c.between(harness.commands);
        harness.advance(5.0);
        // Either way the usage stays: the route came back on the same interface.
        const std::uint64_t chrome =
            EngineTestAccess::ledger(*engine).total("Google Chrome", 3600, harness.clock.now());
        EXPECT_EQ(chrome, 2'061'000u);
        EXPECT_EQ(engine->status().interface, c.interface);

        harness.commands.timeOut(tools.route, false);
        machine.hotspot();
        harness.advance(30.0);
        const auto messages = eventMessages(*engine);
        EXPECT_EQ(
            std::vector<std::string>(messages.begin() + static_cast<long>(before), messages.end()),
            c.events);
    }
}

// Whenever the route becomes metered, from another interface or on the same one, the profile
// remembered for its interface is switched to, with the switch's one event.
TEST(TollwardEngineWatchingTests, ARouteThatBecomesMeteredTakesTheProfileRememberedForIt) {
    const char* const phone = "172.20.10.1";
    const char* const router = "192.168.1.1";
    const std::string toA = "Switched to plan profile \"A\" (remembered for tw0)";
    const std::string toB = "Switched to plan profile \"B\" (remembered for tw2)";
    const std::string tw0Hotspot = "📶 tw0 · gateway 172.20.10.1 (hotspot range)";
    const std::string tw2Hotspot = "📶 tw2 · gateway 172.20.10.1 (hotspot range)";
    const std::string tw0Home = "🏠 tw0 · gateway 192.168.1.1 · not metered";
    using Route = std::pair<const char*, const char*>;
    const struct {
        const char* name;
        bool rememberedForTw0;
        const char* activeAtStart;
        std::vector<Route> routes;
        const char* activeAtEnd;
        std::vector<std::string> events;
    } cases[] = {
        {"tw2's hotspot, tw0's ordinary network, tw0's hotspot",
         true,
         "A",
         {{phone, "tw2"}, {router, "tw0"}, {phone, "tw0"}},
         "A",
         {tw2Hotspot, toB, tw0Home, toA}},
        {"a start on tw0's ordinary network, then its hotspot",
         true,
         "B",
         {{router, "tw0"}, {phone, "tw0"}},
         "A",
         {tw0Home, toA}},
        {"tw2's hotspot, then tw0's",
         true,
         "B",
         {{phone, "tw2"}, {phone, "tw0"}},
         "A",
         {tw2Hotspot, tw0Hotspot, toA}},
        {"tw0's ordinary network, then its hotspot, with nothing remembered for tw0",
         false,
         "B",
         {{router, "tw0"}, {phone, "tw0"}},
         "B",
         {tw0Home}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        ScriptedMachine machine(harness);
        TollwardSettings settings;
        settings.profiles[0].name = "A";
        const PlanProfile b = PlanProfile::makeAdditional("B");
        settings.profiles.push_back(b);
        settings.lastProfileByInterface = {{"tw2", b.id}};
        if (c.rememberedForTw0) {
            settings.lastProfileByInterface["tw0"] = settings.profiles[0].id;
        }
        settings.activeProfileID =
            std::string(c.activeAtStart) == "A" ? settings.profiles[0].id : b.id;
        const auto engine = EngineBuilder().settings(settings).build(harness);
        engine->start();
        for (const auto& [gateway, interface] : c.routes) {
            machine.routeVia(gateway, interface);
            // Past a pass at the idle pace as at the metered one.
            harness.advance(30.0);
        }
        EXPECT_EQ(engine->settings().activeProfile().name, c.activeAtEnd);
        auto messages = eventMessages(*engine);
        messages.erase(messages.begin());
        EXPECT_EQ(messages, c.events);
    }
}

// zoom.us's one connection on en0, having received `bytes`.
std::string zoomSnapshot(std::uint64_t bytes) {
    const std::string counted = std::to_string(bytes) + ",0,\n";
    return "time,,interface,bytes_in,bytes_out,\n09:41:07.123456,zoom.us.4711,," + counted +
           "09:41:07.123456,tcp4 172.20.10.2:61000<->3.7.35.12:443,en0," + counted;
}

// Passes with no route keep the counters' baselines on the interface: the first metered pass
// back on it charges the plan and the app with what moved since the last pass. In between, the
// link on an ordinary network or watching turned off charges nothing of it, and counters that
// went back charge nothing negative or twice: the interface's are a stretch the plan could not
// measure, and the connection's a new one under the same text, whose bytes the app is charged.
TEST(TollwardEngineWatchingTests, TheFirstPassBackFromNoRouteCountsWhatMovedSinceTheLastCounted) {
    using Step = std::function<void(TollwardEngine&, ScriptedMachine&, EngineHarness&)>;
    const struct {
        const char* name;
        Step between;
        std::uint64_t back;  // both counters at the pass back
        std::uint64_t charged;
        std::int64_t gaps;
        std::uint64_t appCharged;
    } cases[] = {
        {"no route", [](TollwardEngine&, ScriptedMachine&, EngineHarness&) {}, 6'000, 3'000, 0,
         3'000},
        {"the link on an ordinary network",
         [](TollwardEngine&, ScriptedMachine& machine, EngineHarness& harness) {
             machine.home();
             harness.advance(30.0);
         },
         6'000, 0, 0, 0},
        {"watching turned off and on",
         [](TollwardEngine& engine, ScriptedMachine&, EngineHarness& harness) {
             engine.stop();
             engine.start();
             harness.executor.runUntilIdle();
         },
         6'000, 0, 0, 0},
        {"the interface re-created", [](TollwardEngine&, ScriptedMachine&, EngineHarness&) {}, 300,
         0, 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        ScriptedMachine machine(harness);
        const auto moved = [&machine](std::uint64_t total) {
            machine.counters(total, 0);
            machine.snapshot(zoomSnapshot(total));
        };
        const auto engine = harness.makeEngine();
        const auto charged = [&engine, &harness] {
            const Date now = harness.clock.now();
            return std::pair(engine->budgetStatus()->usedBytes,
                             EngineTestAccess::ledger(*engine).total("zoom.us", 3600, now));
        };
        moved(1'000);
        engine->start();
        harness.executor.runUntilIdle();
        moved(2'000);
        harness.advance(5.0);
        ASSERT_EQ(charged(), std::pair(std::uint64_t{1'000}, std::uint64_t{1'000}));

        // Moved after the last counted pass, then the route drops for two idle passes.
        moved(3'000);
        machine.offline();
        harness.advance(5.0);
        EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(30.0));
        harness.advance(30.0);
        c.between(*engine, machine, harness);
        const auto before = charged();

        machine.hotspot();
        moved(c.back);
        harness.advance(30.0);
        EXPECT_EQ(charged(), std::pair(before.first + c.charged, before.second + c.appCharged));
        EXPECT_EQ(engine->budget().unmeasuredGaps, c.gaps);
        // Counting goes on from the pass back, and counts nothing of it again.
        moved(c.back + 500);
        harness.advance(5.0);
        EXPECT_EQ(charged(),
                  std::pair(before.first + c.charged + 500, before.second + c.appCharged + 500));
    }
}

// A laptop on a phone's hotspot whose en0 moves only zoom.us's one connection.
struct Laptop {
    Laptop() {
        move(0);
        start();
    }

    void move(std::uint64_t bytes) {
        total += bytes;
        machine.counters(total, 0);
        machine.snapshot(zoomSnapshot(total));
    }
    void start() {
        engine = harness.makeEngine();
        engine->start();
        harness.executor.runUntilIdle();
    }
    // Quits, and starts again `seconds` later, en0 having moved `bytes` meanwhile and the route
    // as `route` leaves it.
    void restart(double seconds, std::uint64_t bytes, void (ScriptedMachine::*route)()) {
        engine->shutdown();
        engine.reset();
        harness.advance(seconds);
        move(bytes);
        (machine.*route)();
        start();
    }
    [[nodiscard]] std::uint64_t plan() const { return engine->budgetStatus()->usedBytes; }
    [[nodiscard]] std::uint64_t app() const {
        return EngineTestAccess::ledger(*engine).total("zoom.us", 3600, harness.clock.now());
    }

    EngineHarness harness;
    ScriptedMachine machine{harness};
    std::unique_ptr<TollwardEngine> engine;
    std::uint64_t total = 0;
};

// Passes on the hotspot count 1 000 bytes, and 1 000 more move after the last of them; then
// each case goes its way before the hotspot is back, moving 4 000 bytes up to the pass that
// finds it, and 500 more up to the next. What moved with no route, or while the program was off
// for longer than a quick restart, is charged neither to the plan nor to the app.
TEST(TollwardEngineWatchingTests, ThePlanCountsOnlyWhatCrossedTheHotspot) {
    constexpr std::uint64_t away = 50 * testing::MB;
    const struct {
        const char* name;
        std::function<void(Laptop&)> between;
        std::uint64_t plan;
        std::optional<std::uint64_t> app;  // where the ledger's counters live through it
        std::int64_t gaps;
    } cases[] = {
        {"no route while en0 moves 50 MB",
         [](Laptop& laptop) {
             laptop.machine.offline();
             // The pass that finds no route counts what moved up to it, the next none of this.
             laptop.harness.advance(5.0);
             laptop.move(away);
             laptop.harness.advance(30.0);
         },
         6'500, 6'500, 0},
        {"a quit, and a start with no route after en0 moved 50 MB",
         [](Laptop& laptop) {
             laptop.restart(60.0, away, &ScriptedMachine::offline);
             laptop.harness.advance(30.0);
         },
         1'500, std::nullopt, 0},
        {"a quit, and a start on the hotspot two hours later",
         [](Laptop& laptop) { laptop.restart(7200.0, away, &ScriptedMachine::hotspot); }, 5'500,
         std::nullopt, 1},
        {"a quit, and a start on the hotspot a minute later",
         [](Laptop& laptop) { laptop.restart(60.0, 1'000, &ScriptedMachine::hotspot); }, 7'500,
         std::nullopt, 0},
        {"no route for longer than a quick restart, a quit, and a start on the hotspot a minute "
         "later",
         [](Laptop& laptop) {
             laptop.machine.offline();
             for (int pass = 0; pass < 12; ++pass) {
                 laptop.harness.advance(30.0);
                 laptop.move(away);
             }
             laptop.restart(60.0, 1'000, &ScriptedMachine::hotspot);
         },
         6'500, std::nullopt, 1},
        {"three drops of 10 s",
         [](Laptop& laptop) {
             for (int drop = 0; drop < 3; ++drop) {
                 laptop.machine.offline();
                 laptop.harness.advance(5.0);
                 laptop.move(1'000);
                 laptop.harness.advance(5.0);
                 laptop.machine.hotspot();
                 laptop.move(1'000);
                 // The next pass, at the idle pace, finds the hotspot.
                 laptop.harness.advance(25.0);
             }
         },
         12'500, 12'500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laptop laptop;
        laptop.move(1'000);
        laptop.harness.advance(5.0);
        ASSERT_EQ(laptop.plan(), 1'000u);
        laptop.move(1'000);

        c.between(laptop);
        laptop.machine.hotspot();
        laptop.move(4'000);
        laptop.harness.advance(30.0);
        laptop.move(500);
        laptop.harness.advance(5.0);
        EXPECT_EQ(laptop.plan(), c.plan);
        if (c.app) {
            EXPECT_EQ(laptop.app(), *c.app);
        }
        EXPECT_EQ(laptop.engine->budget().unmeasuredGaps, c.gaps);
    }
}

// A drop shorter than a pass: the pass that finds no route counts what moved up to it, and the
// one for the route's return, which waits for the second after it, counts what crossed the
// hotspot since.
TEST(TollwardEngineWatchingTests, ADropShorterThanAPassLosesNothingThatCrossedTheHotspot) {
    Laptop laptop;
    laptop.move(1'000);
    laptop.harness.advance(5.0);
    ASSERT_EQ(laptop.plan(), 1'000u);

    laptop.move(1'000);
    laptop.harness.advance(2.0);
    laptop.machine.offline();
    laptop.engine->networkChanged();
    laptop.harness.advance(0.0);
    EXPECT_EQ(laptop.plan(), 2'000u);
    laptop.harness.advance(0.2);
    laptop.machine.hotspot();
    laptop.engine->networkChanged();
    laptop.move(3'000);
    laptop.harness.advance(0.8);
    EXPECT_EQ(laptop.plan(), 5'000u);
    EXPECT_EQ(laptop.app(), 5'000u);
}

// Where only the interface's flag makes the route metered, a pass whose probe of the flag gets
// no answer keeps the route metered: nothing is dropped or laid again, the pace stays and the
// next pass counts on. An answer of "not metered" leaves the hotspot at that pass.
TEST(TollwardEngineWatchingTests, AFlagProbeWithoutAnAnswerKeepsTheRouteMetered) {
    const std::string noAnswer =
        "en0: flags=11043<UP,BROADCAST,RUNNING,MULTICAST> mtu 1500\n\tmetered: unknown\n"
        "\tstatus: active\n";
    const struct {
        const char* name;
        std::function<void(ScriptedCommandRunner&)> probe;
        bool kept;
    } cases[] = {
        {"ifconfig timed out",
         [](ScriptedCommandRunner& commands) { commands.timeOut(tools.ifconfig); }, true},
        {"the network service did not answer",
         [&noAnswer](ScriptedCommandRunner& commands) {
             commands.answer(tools.ifconfig, {"en0"}, noAnswer);
         },
         true},
        {"the network service answered: not metered",
         [](ScriptedCommandRunner& commands) {
             commands.answer(tools.ifconfig, {"en0"}, fixture("network/ifconfig-en0-plain.txt"));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Laptop laptop;
        ScriptedCommandRunner& commands = laptop.harness.commands;
        const auto flagged = [&commands] {
            commands.timeOut(tools.ifconfig, false);
            commands.answer(tools.ifconfig, {"en0"}, fixture("network/ifconfig-en0-expensive.txt"));
        };
        flagged();
        laptop.machine.home();
        laptop.move(1'000);
        laptop.harness.advance(5.0);
        const MeteredStatus verdict = laptop.engine->status();
        ASSERT_EQ(verdict, (MeteredStatus{true, "en0", "192.168.1.1", "en0 · flagged expensive"}));
        ASSERT_EQ(laptop.plan(), 1'000u);

        c.probe(commands);
        laptop.move(1'000);
        laptop.harness.advance(5.0);
        EXPECT_EQ(laptop.engine->status().isMetered, c.kept);
        EXPECT_EQ(laptop.engine->budget().interfaceBaseline.has_value(), c.kept);
        EXPECT_THAT(laptop.harness.executor.repeatingIntervals(), ElementsAre(c.kept ? 5.0 : 30.0));
        EXPECT_EQ(laptop.plan(), c.kept ? 2'000u : 1'000u);

        flagged();
        laptop.move(1'000);
        laptop.harness.advance(c.kept ? 5.0 : 30.0);
        EXPECT_EQ(laptop.engine->status(), verdict);
        // Left and back, the first pass only lays the baselines again.
        EXPECT_EQ(laptop.plan(), c.kept ? 3'000u : 1'000u);
        EXPECT_EQ(laptop.app(), c.kept ? 3'000u : 1'000u);
    }
}

TEST(TollwardEngineWatchingTests, AFlaggedRouteBackFromADropKeepsItsVerdictWithoutAnAnswer) {
    Laptop laptop;
    ScriptedCommandRunner& commands = laptop.harness.commands;
    commands.answer(tools.ifconfig, {"en0"}, fixture("network/ifconfig-en0-expensive.txt"));
    laptop.machine.home();
    laptop.move(1'000);
    laptop.harness.advance(5.0);
    const MeteredStatus verdict = laptop.engine->status();
    ASSERT_TRUE(verdict.isMetered);

    laptop.machine.offline();
    laptop.harness.advance(5.0);
    ASSERT_TRUE(laptop.engine->status().interface.empty());

    // Back on the same interface and gateway, the flag's probe times out.
    commands.timeOut(tools.ifconfig);
    laptop.machine.home();
    laptop.harness.advance(30.0);
    EXPECT_EQ(laptop.engine->status(), verdict);
    EXPECT_THAT(laptop.harness.executor.repeatingIntervals(), ElementsAre(5.0));
    const std::uint64_t plan = laptop.plan();
    laptop.move(1'000);
    laptop.harness.advance(5.0);
    EXPECT_EQ(laptop.plan(), plan + 1'000);

    // Another gateway on it is judged afresh: a failing probe flags nothing there.
    laptop.machine.routeVia("10.1.1.1", "en0");
    laptop.harness.advance(5.0);
    EXPECT_FALSE(laptop.engine->status().isMetered);
}

TEST(TollwardEngineWatchingTests, FiringsDuringAPassAreSkippedAndStoppingLeavesNoTimer) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    const auto engine = harness.makeEngine();
    harness.executor.holdBackgroundWork();
    engine->start();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(EngineTestAccess::isTicking(*engine));

    harness.advance(60.0);
    EXPECT_EQ(engine->sampling().skippedTicks, 2);
    EXPECT_EQ(engine->sampling().lastSkippedAt, harness.clock.now());
    EXPECT_EQ(engine->sampling().completedTicks, 0);
    EXPECT_THAT(harness.log.sink().messages("sampling"),
                ElementsAre("tick skipped — previous round still running",
                            "tick skipped — previous round still running"));

    engine->stop();
    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
    // The pass still applies: it sees the hotspot, but a stopped engine gets no timer back.
    EXPECT_FALSE(EngineTestAccess::isTicking(*engine));
    EXPECT_EQ(engine->sampling().completedTicks, 1);
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Tollward Pro started · 2 rules", "Tollward stopped", hotspotEvent));
    EXPECT_EQ(harness.executor.timerCount(), 0u);
    // The pass took the minute it was held for.
    EXPECT_EQ(harness.log.sink().messages("sampling").back(),
              "collected in 60.00s · sampled=true · nettop=ok");
    EXPECT_EQ(engine->sampling().lastDurationSeconds, 60.0);
    harness.advance(60.0);
    EXPECT_EQ(trafficReads(machine), 1u);
}

// Each pass looks at the route once.
std::size_t passes(const ScriptedMachine& machine) {
    return machine.runs(tools.route);
}

TEST(TollwardEngineWatchingTests, AChangeOfTheNetworkStartsAPassAtOnceWhateverThePace) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    machine.offline();
    const auto engine = harness.makeEngine();
    engine->start();
    harness.executor.runUntilIdle();
    // Nothing changes: the idle pace stays.
    harness.advance(20.0);
    ASSERT_EQ(passes(machine), 1u);

    machine.hotspot();
    engine->networkChanged();
    harness.advance(0.0);
    EXPECT_EQ(passes(machine), 2u);
    EXPECT_TRUE(engine->status().isMetered);
    EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(5.0));
    // The plan counts from the pass at the join.
    machine.counters(counterIn + 1'000, counterOut);
    harness.advance(5.0);
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 1'000u);

    engine->stop();
    engine->networkChanged();
    harness.advance(60.0);
    EXPECT_EQ(passes(machine), 3u);
}

TEST(TollwardEngineWatchingTests, ALinkThatFlapsStartsAPassASecondAndTheLastChangeIsRead) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    const auto engine = harness.makeEngine();
    engine->start();
    harness.executor.runUntilIdle();
    harness.advance(10.0);
    const std::size_t before = passes(machine);

    // Every 0.2 s for 30 s, between the hotspot and no route.
    for (int flap = 0; flap < 150; ++flap) {
        if (flap % 2 == 0) {
            machine.offline();
        } else {
            machine.hotspot();
        }
        engine->networkChanged();
        harness.advance(0.2);
    }
    harness.advance(1.0);
    // The pace's own firings wait behind the passes the changes start.
    EXPECT_GE(passes(machine) - before, 30u);
    EXPECT_LE(passes(machine) - before, 31u);
    EXPECT_TRUE(engine->status().isMetered);

    // A change soon after a pass waits for the rest of the second, then is read.
    harness.advance(2.0);
    machine.offline();
    engine->networkChanged();
    harness.advance(0.0);
    const std::size_t afterFirst = passes(machine);
    machine.hotspot();
    engine->networkChanged();
    harness.advance(0.5);
    machine.offline();
    engine->networkChanged();
    EXPECT_EQ(passes(machine), afterFirst);
    harness.advance(0.5);
    EXPECT_EQ(passes(machine), afterFirst + 1);
    EXPECT_EQ(engine->status().interface, "");
    EXPECT_EQ(engine->sampling().skippedTicks, 0);
}

TEST(TollwardEngineWatchingTests, ChangesDuringAPassGetOnePassWhenItEnds) {
    EngineHarness harness;
    ScriptedMachine machine(harness);
    const auto engine = harness.makeEngine();
    engine->start();
    harness.executor.runUntilIdle();
    harness.advance(2.0);

    harness.executor.holdBackgroundWork();
    engine->networkChanged();
    harness.advance(0.0);
    ASSERT_TRUE(EngineTestAccess::isTicking(*engine));
    machine.offline();
    for (int change = 0; change < 4; ++change) {
        engine->networkChanged();
        harness.advance(0.5);
    }
    // No second pass began beside the held one, and no change counts as a skipped firing.
    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
    EXPECT_EQ(passes(machine), 2u);
    harness.advance(0.0);
    EXPECT_EQ(passes(machine), 3u);
    EXPECT_EQ(engine->status().interface, "");
    EXPECT_EQ(engine->sampling().skippedTicks, 0);

    // A change still owed a pass when watching stops gets none.
    harness.executor.holdBackgroundWork();
    machine.hotspot();
    harness.advance(1.0);
    engine->networkChanged();
    harness.advance(0.0);
    engine->networkChanged();
    engine->stop();
    harness.executor.releaseBackgroundWork();
    harness.advance(60.0);
    EXPECT_EQ(passes(machine), 4u);
}

TEST(TollwardEngineWatchingTests, StartingTwiceChangesNothing) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    engine->start();
    const auto queued = harness.executor.queuedCount();
    engine->start();
    EXPECT_EQ(engine->events().size(), 1u);
    EXPECT_EQ(harness.executor.queuedCount(), queued);
    EXPECT_EQ(harness.executor.timerCount(), 1u);
}

TEST(TollwardEngineWatchingTests, StartCountsEnabledRulesAndSaysWhatThisEditionCannotDo) {
    EngineHarness harness;
    auto settings = testing::settingsWithRules({testing::rule(60, 1, ActionLevel::notify),
                                                testing::rule(300, 1, ActionLevel::ask),
                                                testing::rule(3600, 1, ActionLevel::ask)});
    auto rules = settings.rules();
    rules[1].enabled = false;
    settings.setRules(rules);
    const auto engine = EngineBuilder()
                            .settings(settings)
                            .capabilities(Capabilities(AppEdition::appStore, true, false))
                            .build(harness);
    engine->start();
    EXPECT_THAT(eventMessages(*engine),
                ElementsAre("Tollward started · 2 rules",
                            "App Store 版受系统沙盒限制，只能提醒，无法暂停或结束其他 App。"
                            "需要自动处置请使用官网下载的 Pro 版。",
                            "沙盒版无法直接读取各 App 的流量，需要启用网络扩展后才能统计。"));
    EXPECT_EQ(engine->events()[0].kind, TollwardEvent::Kind::warning);
}

TEST(TollwardEngineWatchingTests, StartAsksForUpdatesOnce) {
    EngineHarness harness;
    auto feed = std::make_shared<testing::ScriptedManifestFetcher>();
    TollwardSettings settings;
    settings.updateCheckConsent = UpdateCheckConsent::granted;
    const auto engine =
        EngineBuilder()
            .settings(settings)
            .updateCheck(UpdateCheckContext{
                UpdateChecker(feed, "https://tollward.example/tollward/appcast/1.0.json"), "1.0",
                "14.4.1"})
            .build(harness);
    engine->start();
    EXPECT_THAT(feed->urls(), IsEmpty());
    harness.executor.runUntilIdle();
    EXPECT_EQ(feed->urls().size(), 1u);
    EXPECT_EQ(engine->settings().updateLastCheckedAt, harness.clock.now());
}

// A paused app, its usage and an engine that is not running.
struct PausedApp {
    PausedApp() {
        harness.processes.addProcess(501, "Fri Mar 15 11:00:00 2024");
        EXPECT_TRUE(harness.processes.send(501, SIGSTOP));
        engine = EngineBuilder()
                     .suspended({SuspendedApp("Mail", {501}, 9, harness.clock.now(),
                                              {"Fri Mar 15 11:00:00 2024"})})
                     .usage({{"Mail", 9, {501}}})
                     .build(harness);
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Mail", 9, {501}}});
    }

    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
};

TEST(TollwardEngineWatchingTests, StopResumesForgetsAndSavesEvenWhenNotRunning) {
    PausedApp paused;
    TollwardEngine& engine = *paused.engine;
    EngineHarness& harness = paused.harness;
    engine.stop();
    EXPECT_FALSE(harness.processes.isStopped(501));
    EXPECT_THAT(engine.suspended(), IsEmpty());
    EXPECT_THAT(engine.usage(), IsEmpty());
    EXPECT_THAT(EngineTestAccess::ledger(engine).totals(3600, harness.clock.now()), IsEmpty());
    harness.executor.runUntilIdle();
    EXPECT_EQ(harness.readJson("suspended.json"), Json::Value::array());
    for (const char* file : {"ledger.json", "budget.json", "liveness.json"}) {
        EXPECT_TRUE(harness.hasFile(file)) << file;
    }
    EXPECT_THAT(eventMessages(engine), ElementsAre("Tollward stopped"));
}

TEST(TollwardEngineWatchingTests, ShutdownResumesAndSavesWithoutAnEvent) {
    PausedApp paused;
    TollwardEngine& engine = *paused.engine;
    EngineHarness& harness = paused.harness;
    engine.start();
    const auto events = engine.events().size();
    engine.shutdown();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(harness.executor.timerCount(), 0u);
    EXPECT_FALSE(harness.processes.isStopped(501));
    EXPECT_EQ(harness.readJson("suspended.json"), Json::Value::array());
    // What was counted since the last periodic save is not lost.
    const auto ledger = harness.readJson("ledger.json");
    ASSERT_TRUE(ledger.has_value());
    EXPECT_EQ((*ledger)["buckets"][0]["usage"]["Mail"], 9);
    EXPECT_TRUE(harness.hasFile("budget.json"));
    EXPECT_TRUE(harness.hasFile("liveness.json"));
    EXPECT_EQ(engine.events().size(), events);
}

TEST(TollwardEngineWatchingTests, ASaveNotYetWrittenAtQuitGivesWayToTheStateAtQuit) {
    PausedApp paused;
    TollwardEngine& engine = *paused.engine;
    EngineHarness& harness = paused.harness;
    harness.executor.holdBackgroundWork();
    // A periodic save whose writer has not run yet, then more traffic.
    EngineTestAccess::persist(engine);
    EngineTestAccess::recordUsage(engine, harness.clock.now(), {{"Music", 4, {601}}});
    engine.shutdown();
    const auto ledgerAtQuit = [&harness] {
        const auto ledger = harness.readJson("ledger.json");
        return ledger && (*ledger)["buckets"].back()["usage"].contains("Music");
    };
    EXPECT_TRUE(ledgerAtQuit());

    // The writer that was waiting comes too late to replace it.
    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(ledgerAtQuit());
    for (const auto& entry : std::filesystem::directory_iterator(harness.directory.path())) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "a torn save";
    }
}

TEST(TollwardEngineWatchingTests, TheTimerFollowsTheRouteAndABoundedSampleInterval) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct {
        bool metered;
        bool meteredOnly;
        double sampleInterval;
        double timer;
    } cases[] = {
        {true, true, 5, 5},         {true, true, 7.5, 7.5},    {false, true, 7.5, 30},
        {false, false, 7.5, 7.5},   {true, true, 0, 5},        {true, true, -2, 5},
        {true, true, nan, 5},       {true, true, infinity, 5}, {true, true, 0.2, 1},
        {true, true, 10'000, 3600}, {false, false, 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sampleInterval) + (c.metered ? " metered" : " home") +
                     (c.meteredOnly ? " metered only" : ""));
        EngineHarness harness;
        const auto engine =
            EngineBuilder().status({c.metered, "en0", "", "en0"}).running(true).build(harness);
        // Writing the settings of a running engine re-arms its timer.
        engine->editSettings([&c](TollwardSettings& settings) {
            settings.sampleInterval = c.sampleInterval;
            settings.meteredOnly = c.meteredOnly;
        });
        EXPECT_THAT(harness.executor.repeatingIntervals(), ElementsAre(c.timer));
        // The setting keeps what was written.
        const double kept = engine->settings().sampleInterval;
        EXPECT_TRUE(kept == c.sampleInterval || (std::isnan(kept) && std::isnan(c.sampleInterval)));
    }
}

}  // namespace
}  // namespace tollward

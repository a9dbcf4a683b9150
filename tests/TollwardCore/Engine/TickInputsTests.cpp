/*
 * Tests TickInputs::collect, which gathers one pass's inputs by running system tools through a
 * scripted command runner in a fixed order. The default route is read first, then interface
 * counters through netstat, then nettop traffic and the ps process list when sampling applies.
 * Each test builds a fresh Pass, may script the machine's route or some time-outs, collects, and
 * checks both the returned fields and the exact sequence of recorded calls. The meteredOnly and
 * canSample flags and the interface whose baselines are held together decide which tools run.
 */
#include "TollwardCore/Engine/TickInputs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Platform/Shell.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using testing::EngineHarness;
using testing::ScriptedMachine;
using Call = testing::ScriptedCommandRunner::Call;

// Expected calls are built from the scripted machine's own tool paths, so they compare equal to
// whatever paths the harness answers for.
const SystemToolPaths& tools = ScriptedMachine::tools();

// Reduces the recorded calls to their tool paths, in call order, so a case can state which tools
// ran without restating their arguments.
std::vector<std::string> paths(const std::vector<Call>& calls) {
    std::vector<std::string> ran;
    for (const Call& call : calls) {
        ran.push_back(call.path);
    }
    return ran;
}

// One collection fixture, with the two interface addresses the address scan returns: en0 and en7.
// A new Pass per test or case keeps recorded calls from carrying over.
struct Pass {
    EngineHarness harness;
    // Declared after harness, so the harness is already constructed when the machine is given a
    // reference to it.
    ScriptedMachine machine{harness};
    std::vector<TetherDetector::InterfaceAddress> addresses{{"en0", "192.168.1.23"},
                                                            {"en7", "172.20.10.4"}};

    // The address scan captures this, so it returns the current addresses at the time collect
    // runs. The two nullopt arguments are left unset in every call in this file.
    TickInputs collect(bool meteredOnly, bool canSample, const std::string& held = "") {
        return TickInputs::collect({harness.commands, tools, [this] { return addresses; }},
                                   meteredOnly, canSample, std::nullopt, std::nullopt, held);
    }
};

// With the scripted machine in its default state, the route resolves to a metered en0, so every
// read of a metered pass happens and the tether scan does not.
TEST(TickInputsTests, AHotspotPassReadsCountersThenTrafficThenProcesses) {
    Pass pass;
    const TickInputs inputs = pass.collect(true, true);
    EXPECT_TRUE(inputs.status.isMetered);
    EXPECT_EQ(inputs.status.interface, "en0");
    // These are the values the scripted netstat answer for en0 parses into, received bytes first.
    EXPECT_EQ(inputs.interfaceCounter, (InterfaceCounter{9876543210, 543210987}));
    // The tether scan is for routes that are not metered.
    EXPECT_EQ(inputs.idleTether, std::nullopt);
    EXPECT_TRUE(inputs.sampled);
    EXPECT_EQ(inputs.nettopCSV, testing::fixture("nettop-snapshot.csv"));
    EXPECT_EQ(inputs.psOutput, testing::fixture("ps-processes.txt"));
    // The gateway alone decides, so the interface's flags are not read.
    EXPECT_THAT(pass.harness.commands.calls(),
                ElementsAre(Call{tools.route, {"-n", "get", "default"}, 4.0},
                            Call{tools.netstat, {"-ib", "-I", "en0"}, 4.0},
                            Call{tools.nettop, Shell::nettopArguments, 20.0},
                            Call{tools.ps, {"-axo", "pid=,uid=,pgid=,comm="}, 4.0}));
}

// Each case sets the route, the two flags and the held interface, then states whether the pass
// counts as sampled and which tools run, in order. Off a metered route with meteredOnly set,
// nothing is sampled. With no route, netstat runs only when baselines are held.
TEST(TickInputsTests, WhatAPassReadsDependsOnTheRouteAndWhatMayBeSampled) {
    using Route = void (ScriptedMachine::*)();
    const Route home = &ScriptedMachine::home;
    const struct {
        const char* name;
        Route route;
        bool meteredOnly;
        bool canSample;
        bool sampled;
        std::vector<std::string> ran;
        const char* held = "";  // the interface the baselines are held for
    } cases[] = {
        {"home, metered routes only", home, true, true, false, {tools.route, tools.ifconfig}},
        {"home, every route",
         home,
         false,
         true,
         true,
         {tools.route, tools.ifconfig, tools.nettop, tools.ps}},
        // Sampling is wanted, so the pass counts as sampled even though nothing is read.
        {"hotspot, no traffic sampling",
         &ScriptedMachine::hotspot,
         true,
         false,
         true,
         {tools.route, tools.netstat}},
        // With no route, the baselines held for en0 follow its counters and connections.
        {"no route, baselines held for en0",
         &ScriptedMachine::offline,
         true,
         true,
         false,
         {tools.route, tools.netstat, tools.nettop, tools.ps},
         "en0"},
        {"no route, no baselines held",
         &ScriptedMachine::offline,
         true,
         true,
         false,
         {tools.route}},
        {"no route, baselines held but no traffic sampling",
         &ScriptedMachine::offline,
         true,
         false,
         false,
         {tools.route, tools.netstat},
         "en0"},
    };
    // Each case gets a fresh Pass, and its route is applied through the member-function pointer
    // before collecting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pass pass;
        (pass.machine.*c.route)();
        const TickInputs inputs = pass.collect(c.meteredOnly, c.canSample, c.held);
        EXPECT_EQ(inputs.sampled, c.sampled);
        // The tools that actually ran, in order, compared whole against the case's list.
        const std::vector<std::string> ran = paths(pass.harness.commands.calls());
        EXPECT_EQ(ran, c.ran);
        const auto reads = [&ran](const std::string& tool) {
            return std::find(ran.begin(), ran.end(), tool) != ran.end();
        };
        // Each output field is filled exactly when its tool ran, so no field is left over from a
        // tool that was skipped.
        EXPECT_EQ(inputs.nettopCSV.has_value(), reads(tools.nettop));
        // psOutput is a plain string, so "not read" shows as empty. nettopCSV and the counter are
        // optional and show it as nullopt instead.
        EXPECT_EQ(inputs.psOutput.empty(), !reads(tools.ps));
        EXPECT_EQ(inputs.interfaceCounter.has_value(), reads(tools.netstat));
        // Off the hotspot the tether beside the route is found.
        EXPECT_EQ(inputs.idleTether,
                  c.route == home ? std::optional<std::string>("en7") : std::nullopt);
    }
}

// Time-outs are listed in the order the tools ran. Once the time-outs are lifted, the next collect
// reports none, so a pass never repeats an earlier pass's time-outs.
TEST(TickInputsTests, TimeOutsAreTakenLastSoThePassReportsItsOwn) {
    Pass pass;
    // Scripts both tools to time out on every call until timeOut is called again with false.
    pass.harness.commands.timeOut(tools.nettop);
    pass.harness.commands.timeOut(tools.ps);
    const TickInputs first = pass.collect(true, true);
    EXPECT_EQ(first.nettopCSV, std::nullopt);
    EXPECT_EQ(first.psOutput, "");
    EXPECT_THAT(first.timedOutCommands, ElementsAre(tools.nettop, tools.ps));
    // Reported once.
    pass.harness.commands.timeOut(tools.nettop, false);
    pass.harness.commands.timeOut(tools.ps, false);
    EXPECT_TRUE(pass.collect(true, true).timedOutCommands.empty());
}

// A route lookup that times out gives a metered status with an empty interface and gateway. No
// counters are read because no interface is known, yet sampling still runs and nettop's output is
// present.
TEST(TickInputsTests, AFailedRouteLookupCountsAsMeteredWithoutCounters) {
    Pass pass;
    // Only the route lookup fails here; nettop and ps still answer.
    pass.harness.commands.timeOut(tools.route);
    const TickInputs inputs = pass.collect(true, true);
    EXPECT_EQ(inputs.status,
              (MeteredStatus{true, "", "", "Route lookup failed — assuming metered"}));
    EXPECT_EQ(inputs.interfaceCounter, std::nullopt);
    EXPECT_TRUE(inputs.sampled);
    EXPECT_TRUE(inputs.nettopCSV.has_value());
    EXPECT_THAT(inputs.timedOutCommands, ElementsAre(tools.route));
}

}  // namespace
}  // namespace tollward

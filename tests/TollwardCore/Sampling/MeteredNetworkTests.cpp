/*
 * Tests MeteredNetwork, which decides whether the default route runs over a metered link. evaluate
 * reads "interface:" and "gateway:" keys from route output. It calls the description reader only
 * when there is an interface whose gateway is outside the hotspot ranges, and looks there for
 * expensive or constrained flags. A last known verdict for the same route stands in when the
 * description says nothing. current runs route, then ifconfig for the interface it found, and
 * returns a metered verdict when the route lookup fails.
 */
#include "TollwardCore/Sampling/MeteredNetwork.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/TollwardCore/Sampling/NetworkFixtures.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"

namespace tollward {
namespace {

using testing::networkFixture;
using testing::ScriptedCommandRunner;

// The built-in hotspot gateway prefixes, passed wherever a test does not supply its own.
const std::vector<std::string>& hotspot() {
    return MeteredNetwork::defaultHotspotGateways();
}

TEST(MeteredNetworkTests, VerdictsOnCapturedRouteAndInterfaceOutput) {
    struct Case {
        const char* route;
        const char* ifconfig;  // null: the description must not be read
        MeteredStatus expected;
    };
    // A hotspot gateway settles the verdict from the route alone; otherwise the description
    // decides, and the uppercase fixture is not taken as a flag. With no gateway the detail shows
    // "?", and with no default route the interface is empty and nothing is read.
    const Case cases[] = {
        {"route-hotspot.txt",
         nullptr,
         {true, "en0", "172.20.10.1", "en0 · gateway 172.20.10.1 (hotspot range)"}},
        {"route-home.txt",
         "ifconfig-en0-expensive.txt",
         {true, "en0", "192.168.1.1", "en0 · flagged expensive"}},
        {"route-home.txt",
         "ifconfig-en0-cellular-constrained.txt",
         {true, "en0", "192.168.1.1", "en0 · flagged constrained"}},
        {"route-home.txt",
         "ifconfig-en0-plain.txt",
         {false, "en0", "192.168.1.1", "en0 · gateway 192.168.1.1 · not metered"}},
        {"route-home.txt",
         "ifconfig-en0-uppercase.txt",
         {false, "en0", "192.168.1.1", "en0 · gateway 192.168.1.1 · not metered"}},
        {"route-no-gateway.txt",
         "ifconfig-en0-plain.txt",
         {false, "utun4", "", "utun4 · gateway ? · not metered"}},
        {"route-offline.txt", nullptr, {false, "", "", "No default route — offline"}},
    };
    for (const auto& c : cases) {
        // Counts reader calls to prove the description is read at most once, and only when the
        // route leaves the verdict open.
        int reads = 0;
        const std::string description = c.ifconfig ? networkFixture(c.ifconfig) : "";
        const auto status = MeteredNetwork::evaluate(
            networkFixture(c.route),
            [&] {
                ++reads;
                return description;
            },
            hotspot());
        EXPECT_EQ(status, c.expected) << c.route << " / " << (c.ifconfig ? c.ifconfig : "-");
        EXPECT_EQ(reads, c.ifconfig ? 1 : 0) << c.route;
    }
}

TEST(MeteredNetworkTests, KeysCountOnlyAtTheStartOfATrimmedLineAndTheLastOneWins) {
    const auto never = []() -> std::string {
        ADD_FAILURE() << "interface description read";
        return "";
    };
    // Empty route text means there is no default route.
    EXPECT_EQ(MeteredNetwork::evaluate("", never, hotspot()).detail, "No default route — offline");
    // A key counts only at the start of a trimmed line, so "my interface:" names no interface and
    // the reader is never called.
    EXPECT_EQ(MeteredNetwork::evaluate("route to: default\nmy interface: en0\n", never, hotspot())
                  .interface,
              "");
    const auto status = MeteredNetwork::evaluate(
        " \tinterface:  en7 \n gateway: 172.20.10.1\n gateway: 10.0.0.1\n",
        [] { return std::string("status: active"); }, hotspot());
    EXPECT_EQ(status,
              (MeteredStatus{false, "en7", "10.0.0.1", "en7 · gateway 10.0.0.1 · not metered"}));
    // Prefixes are tested in order, and the first that matches names the gateway.
    const auto listed =
        MeteredNetwork::evaluate("interface: en1\ngateway: 10.9.8.7\n", never, {"192.", "10.9."});
    EXPECT_EQ(listed,
              (MeteredStatus{true, "en1", "10.9.8.7", "en1 · gateway 10.9.8.7 (hotspot range)"}));
}

// A description that tells nothing of the flags is no verdict: the route keeps the last one
// judged on the same interface and gateway; any other route is judged as not flagged.
TEST(MeteredNetworkTests, AFlagProbeWithoutAnAnswerKeepsTheVerdictOfTheSameRoute) {
    const std::string home = networkFixture("route-home.txt");
    // "metered: unknown" carries neither flag, so this description gives no verdict.
    const std::string noAnswer =
        "en0: flags=11043<UP,BROADCAST,RUNNING,MULTICAST> mtu 1500\n\tmetered: unknown\n"
        "\tstatus: active\n";
    const MeteredStatus flagged{true, "en0", "192.168.1.1", "en0 · flagged expensive"};
    const MeteredStatus notFlagged{false, "en0", "192.168.1.1",
                                   "en0 · gateway 192.168.1.1 · not metered"};
    // An empty description stands for a failed tool. The last verdict is kept only when both
    // interface and gateway match the route. A plain description overrides it, and with no last
    // verdict the result is not metered.
    const struct {
        const char* name;
        std::string route;
        std::string description;
        std::optional<MeteredStatus> lastKnown;
        MeteredStatus expected;
    } cases[] = {
        {"the tool failed", home, "", flagged, flagged},
        {"the network service did not answer", home, noAnswer, flagged, flagged},
        {"the network service answered: not metered", home,
         networkFixture("ifconfig-en0-plain.txt"), flagged, notFlagged},
        {"no verdict before", home, noAnswer, std::nullopt, notFlagged},
        {"another gateway",
         "interface: en0\ngateway: 10.0.0.1\n",
         "",
         flagged,
         {false, "en0", "10.0.0.1", "en0 · gateway 10.0.0.1 · not metered"}},
        {"another interface",
         "interface: en1\ngateway: 192.168.1.1\n",
         noAnswer,
         flagged,
         {false, "en1", "192.168.1.1", "en1 · gateway 192.168.1.1 · not metered"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeteredNetwork::evaluate(
                      c.route, [&] { return c.description; }, hotspot(), c.lastKnown),
                  c.expected)
            << c.name;
    }
}

TEST(MeteredNetworkTests, CurrentReadsTheRouteThenTheFlagsOfItsInterface) {
    const SystemToolPaths& tools = SystemToolPaths::current();
    ScriptedCommandRunner runner;
    runner.answer(tools.route, {"-n", "get", "default"}, networkFixture("route-home.txt"));
    runner.answer(tools.ifconfig, {"en0"}, networkFixture("ifconfig-en0-expensive.txt"));
    EXPECT_EQ(MeteredNetwork::current(runner, hotspot()),
              (MeteredStatus{true, "en0", "192.168.1.1", "en0 · flagged expensive"}));
    // The route query comes first, and ifconfig runs only with the interface it named; both calls
    // record the same third value, 4.0.
    EXPECT_EQ(runner.calls(),
              (std::vector<ScriptedCommandRunner::Call>{
                  {tools.route, {"-n", "get", "default"}, 4.0}, {tools.ifconfig, {"en0"}, 4.0}}));
}

TEST(MeteredNetworkTests, FailedToolsGiveTheSafeVerdicts) {
    const SystemToolPaths& tools = SystemToolPaths::current();
    {
        ScriptedCommandRunner runner;  // the route tool fails
        // With no route answer the verdict is metered, with empty interface and gateway, and
        // ifconfig is never tried.
        EXPECT_EQ(MeteredNetwork::current(runner, hotspot()),
                  (MeteredStatus{true, "", "", "Route lookup failed — assuming metered"}));
        EXPECT_EQ(runner.calls().size(), 1u);
    }
    {
        // The interface description fails: not flagged, unless the last pass that found a route
        // judged the same one, whose verdict stays.
        ScriptedCommandRunner runner;
        runner.answer(tools.route, {"-n", "get", "default"}, networkFixture("route-home.txt"));
        // The failing ifconfig call is still made, so two calls are recorded; its empty output
        // gives not metered.
        EXPECT_EQ(MeteredNetwork::current(runner, hotspot()),
                  (MeteredStatus{false, "en0", "192.168.1.1",
                                 "en0 · gateway 192.168.1.1 · not metered"}));
        EXPECT_EQ(runner.calls().size(), 2u);
        const MeteredStatus flagged{true, "en0", "192.168.1.1", "en0 · flagged expensive"};
        // Passing the last verdict for the same route as the fifth argument keeps the result
        // flagged.
        EXPECT_EQ(MeteredNetwork::current(runner, hotspot(), tools, std::nullopt, flagged),
                  flagged);
    }
    {
        ScriptedCommandRunner runner;  // offline: ifconfig is never run
        runner.answer(tools.route, {"-n", "get", "default"}, networkFixture("route-offline.txt"));
        // An offline route stops before ifconfig.
        EXPECT_EQ(MeteredNetwork::current(runner, hotspot()).detail, "No default route — offline");
        EXPECT_EQ(runner.calls().size(), 1u);
    }
}

}  // namespace
}  // namespace tollward

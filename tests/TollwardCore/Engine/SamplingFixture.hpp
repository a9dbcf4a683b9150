#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TollwardCore/Engine/TickInputs.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/support/EngineHarness.hpp"

// What the tests of watching and of applying a pass share: the machine's tools scripted from
// captured macOS output, and the inputs of a pass written out by hand.
namespace tollward::testing {

// A file of tests/fixtures.
inline std::string fixture(const std::string& name) {
    const std::string path = std::string(TOLLWARD_TEST_FIXTURES) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "missing fixture " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The tools a sampling pass runs, answering from captured output: the default route through
// en0 (to the phone's hotspot or to the home router), en0's flags and byte counters, the
// traffic snapshot and the process table.
class ScriptedMachine {
public:
    explicit ScriptedMachine(EngineHarness& harness) : commands_(harness.commands) {
        commands_.answer(tools().ifconfig, {"en0"}, fixture("network/ifconfig-en0-plain.txt"));
        commands_.answer(tools().ps, ProcessTable::psArguments, fixture("ps-processes.txt"));
        snapshot(fixture("nettop-snapshot.csv"));
        counters(9876543210, 543210987);
        hotspot();
    }

    [[nodiscard]] static const SystemToolPaths& tools() { return SystemToolPaths::current(); }

    void hotspot() { route("network/route-hotspot.txt"); }
    void home() { route("network/route-home.txt"); }
    void offline() { route("network/route-offline.txt"); }
    // The default route through `gateway` on `interface`, whose flags mark nothing.
    void routeVia(const std::string& gateway, const std::string& interface) {
        commands_.answer(tools().route, {"-n", "get", "default"},
                         "   route to: default\ndestination: default\n    gateway: " + gateway +
                             "\n  interface: " + interface + "\n");
    }
    void snapshot(std::string csv) {
        commands_.answer(tools().nettop, Shell::nettopArguments, std::move(csv));
    }
    // en0's counters as `netstat -ib -I en0` prints them.
    void counters(std::uint64_t inBytes, std::uint64_t outBytes) {
        commands_.answer(tools().netstat, {"-ib", "-I", "en0"},
                         "Name       Mtu   Network       Address            Ipkts Ierrs     Ibytes"
                         "    Opkts Oerrs     Obytes  Coll\n"
                         "en0        1500  <Link#14>   3c:22:fb:10:20:30  8123456     0 " +
                             std::to_string(inBytes) + "  4123456     0  " +
                             std::to_string(outBytes) + "     0\n");
    }

    // How often the tool ran.
    [[nodiscard]] std::size_t runs(const std::string& path) const {
        return commands_.calls(path).size();
    }
    // How often the whole process table was read.
    [[nodiscard]] std::size_t tableReads() const {
        std::size_t reads = 0;
        for (const auto& call : commands_.calls(tools().ps)) {
            reads += call.arguments == ProcessTable::psArguments ? 1 : 0;
        }
        return reads;
    }

private:
    void route(const std::string& name) {
        commands_.answer(tools().route, {"-n", "get", "default"}, fixture(name));
    }

    ScriptedCommandRunner& commands_;
};

// A pass's result on a route through `interface`.
inline TickInputs passOn(std::string interface, bool metered, bool sampled = true) {
    TickInputs inputs;
    inputs.status = {metered, interface, metered ? "172.20.10.1" : "192.168.1.1",
                     interface + (metered ? " · hotspot" : " · home")};
    inputs.sampled = sampled;
    return inputs;
}

}  // namespace tollward::testing

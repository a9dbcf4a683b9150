/*
 * Tests InterfaceNames, which turns the hardware-port listing from networksetup into a table from
 * device to port name. parse reads "Hardware Port:" and "Device:" lines, current runs the tool
 * through a command runner, and display shows a device under its port name.
 */
#include "TollwardCore/Sampling/InterfaceNames.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/TollwardCore/Sampling/NetworkFixtures.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"

namespace tollward {
namespace {

using testing::networkFixture;
using testing::ScriptedCommandRunner;

TEST(InterfaceNamesTests, MapsEachDeviceToItsHardwarePort) {
    const auto table = InterfaceNames::parse(networkFixture("networksetup-ports.txt"));
    EXPECT_EQ(table, (InterfaceNames::Table{{"en4", "Ethernet Adapter (en4)"},
                                            {"en0", "Wi-Fi"},
                                            {"en5", "iPhone USB"},
                                            {"bridge0", "Thunderbolt Bridge"},
                                            {"en1", "Thunderbolt 1"}}));
    EXPECT_EQ(InterfaceNames::display("en5", table), "iPhone USB");
    // A device missing from the table is shown under its own name.
    EXPECT_EQ(InterfaceNames::display("utun3", table), "utun3");
}

TEST(InterfaceNamesTests, FirstPortWinsAndADeviceWithoutAPortIsIgnored) {
    // Traced: en9 comes before any port and is dropped; en7 and en8 both follow the USB port; the
    // later en7 under Wi-Fi keeps its first port; the bare "Device:" adds nothing.
    const auto table = InterfaceNames::parse(
        "Device: en9\n"
        "Hardware Port: USB 10/100 LAN\n"
        "Device: en7\n"
        "Device: en8\n"
        "\t Hardware Port:   Wi-Fi  \n"
        "Device: en7\n"
        "Device:\n");
    EXPECT_EQ(table, (InterfaceNames::Table{{"en7", "USB 10/100 LAN"}, {"en8", "USB 10/100 LAN"}}));
}

TEST(InterfaceNamesTests, CurrentAsksForTheHardwarePortList) {
    const std::string networksetup = SystemToolPaths::current().networksetup;
    // A runner with no scripted answer fails the call, and current then returns an empty table;
    // the recorded call still shows the exact arguments used.
    ScriptedCommandRunner failing;
    EXPECT_TRUE(InterfaceNames::current(failing).empty());
    EXPECT_EQ(
        failing.calls(),
        (std::vector<ScriptedCommandRunner::Call>{{networksetup, {"-listallhardwareports"}, 4.0}}));
    ScriptedCommandRunner runner;
    runner.answer(networksetup, {"-listallhardwareports"},
                  networkFixture("networksetup-ports.txt"));
    EXPECT_EQ(InterfaceNames::current(runner).at("en0"), "Wi-Fi");
}

}  // namespace
}  // namespace tollward

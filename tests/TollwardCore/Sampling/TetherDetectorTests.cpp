/*
 * Checks TetherDetector's search for an interface holding a hotspot address, other than the
 * interface that carries the default route. The search runs on a given address list and through
 * current, which takes the list from a function. A second test checks that the system's own
 * address list gives named, dotted IPv4 entries.
 */
#include "TollwardCore/Sampling/TetherDetector.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "TollwardCore/Sampling/MeteredNetwork.hpp"

namespace tollward {
namespace {

using TetherDetector::InterfaceAddress;

TEST(TetherDetectorTests, FindsAHotspotAddressBesideTheDefaultRoute) {
    const auto& hotspot = MeteredNetwork::defaultHotspotGateways();
    // The list order is the order the search walks. en6 holds two addresses, so the first case
    // depends on one of them matching before en5 is reached.
    const std::vector<InterfaceAddress> addresses = {
        {"lo0", "127.0.0.1"},   {"en0", "192.168.1.5"}, {"en6", "10.0.0.8"},
        {"en6", "172.20.10.9"}, {"en5", "172.20.10.3"},
    };
    struct Case {
        const char* defaultRoute;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"en0", "en6"},  // the first matching address in the system's order wins
        {"en6", "en5"},  // the route's own interface is never reported
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TetherDetector::idleTether(c.defaultRoute, addresses, hotspot), c.expected)
            << c.defaultRoute;
    }
    // A matching address on the route's own interface is not a tether, so the answer is nullopt.
    EXPECT_EQ(TetherDetector::idleTether("en0", {{"en0", "172.20.10.2"}}, hotspot), std::nullopt);
    EXPECT_EQ(
        TetherDetector::current("en0", hotspot,
                                [] {
                                    return std::vector<InterfaceAddress>{{"en5", "172.20.10.3"}};
                                }),
        "en5");
}

TEST(TetherDetectorTests, SystemAddressesAreNumericIPv4) {
    const auto addresses = TetherDetector::systemAddresses();
    for (const auto& address : addresses) {
        EXPECT_FALSE(address.name.empty());
        // Counting exactly three dots checks the dotted form without parsing the address.
        EXPECT_EQ(std::count(address.ipv4.begin(), address.ipv4.end(), '.'), 3) << address.ipv4;
    }
    // Every machine the tests run on has its loopback address.
    EXPECT_NE(std::find_if(addresses.begin(), addresses.end(),
                           [](const InterfaceAddress& a) { return a.ipv4 == "127.0.0.1"; }),
              addresses.end());
}

}  // namespace
}  // namespace tollward

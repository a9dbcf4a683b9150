/*
 * Feeds DefaultRoute hand-written kernel route tables and checks which default route it picks, or
 * that it finds none. The IPv4 table is tab-separated with a title line; the IPv6 table is
 * space-separated and has none.
 */
#include "SystemTools/Support/DefaultRoute.hpp"

#include <gtest/gtest.h>

namespace tollward::tools {
namespace {

constexpr const char* titles =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(DefaultRouteTests, TakesTheUsableIPv4DefaultOfLowestMetric) {
    // Of the two usable defaults, the eth0 one wins with metric 100 against wlan0's 600. The
    // rejecting eth9 default and the eth0 link route, whose destination is not zero, are passed
    // over.
    const std::string table = std::string(titles) +
                              // a rejecting default, a link route, and two defaults
                              "eth9\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n"
                              "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                              "wlan0\t00000000\t010AA8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                              "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const auto route = DefaultRoute::parseIPv4(table);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->interface, "eth0");
    EXPECT_EQ(route->gateway, "192.0.2.1");  // stored little-endian
    EXPECT_FALSE(route->isIPv6);
}

TEST(DefaultRouteTests, ARouteOntoTheLinkHasNoGateway) {
    // A zero gateway means the default goes straight onto the link, so the gateway is left empty
    // rather than written as 0.0.0.0.
    const auto route = DefaultRoute::parseIPv4(
        std::string(titles) + "ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->interface, "ppp0");
    EXPECT_EQ(route->gateway, "");
}

TEST(DefaultRouteTests, NoDefaultRouteGivesNothing) {
    // Neither an empty text nor a title line on its own holds any route.
    EXPECT_FALSE(DefaultRoute::parseIPv4("").has_value());
    EXPECT_FALSE(DefaultRoute::parseIPv4(titles).has_value());
    // A route that is down, and a default with a mask (not a default at all).
    EXPECT_FALSE(
        DefaultRoute::parseIPv4(std::string(titles) +
                                "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                                "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t000000FF\t0\t0\t0\n")
            .has_value());
}

TEST(DefaultRouteTests, TakesTheIPv6DefaultAndSkipsTheRejectingOne) {
    // Three routes: a link route for fe80::/64, a default through lo with the largest metric and
    // the rejecting flag, and the default through eth0 via fd00::1.
    const std::string table =
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n"
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n";
    const auto route = DefaultRoute::parseIPv6(table);
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->interface, "eth0");
    EXPECT_EQ(route->gateway, "fd00::1");
    EXPECT_TRUE(route->isIPv6);
    // Cutting the table where its last line begins drops the eth0 default. Only the link route and
    // the rejecting lo default remain, so nothing is found.
    EXPECT_FALSE(DefaultRoute::parseIPv6(table.substr(0, table.rfind("0000000000000000000000000000"
                                                                     "0000 00 0000")))
                     .has_value());
}

}  // namespace
}  // namespace tollward::tools

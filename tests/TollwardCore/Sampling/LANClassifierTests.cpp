/*
 * Checks LANClassifier on connection strings of the form "proto local<->remote", and the endpoint
 * and IPv4 helpers beneath it. A connection is judged by its remote side alone. A wildcard remote
 * counts only when the port is one of the discovery ports in the cases. Otherwise the remote host
 * decides, and private, link-local, loopback, multicast and .local hosts count. host and port
 * split an endpoint at its last ':' or '.', and IPv4::parse feeds isPrivateOrLocal.
 */
#include "TollwardCore/Sampling/LANClassifier.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Sampling/IPv4.hpp"

namespace tollward {
namespace {

TEST(LANClassifierTests, Connections) {
    struct Case {
        const char* connection;
        bool isLAN;
    };
    const std::vector<Case> cases = {
        // Peerless sockets count only when they sit on a discovery port.
        {"udp4 *:5353<->*:*", true},
        {"udp6 *.5353<->*.*", true},
        {"udp4 *:1900<-> *:*", true},
        {"udp4 *:1900<->\u00A0*:*", true},
        {"udp4 *:49152<->*:*", false},
        {"*:67<->*:*", true},
        {"udp4  *:5355<->*:*", true},
        {"udp4 *:http<->*:*", false},
        // Only the remote address is judged.
        {"tcp4 172.20.10.2:50000<->172.20.10.1:53", true},
        {"tcp4 172.20.10.2:50000<->100.64.0.1:443", false},
        {"tcp4 8.8.8.8:5353<->1.1.1.1:443", false},
        {"tcp6 fe80::2%en0.50000<->[fe80::1%en0]:5353", true},
        {"udp6 fe80::2%en0.50000<->fe80::1%en0.5353", true},
        {"tcp6 2a02::1.50000<->2606:4700::1111.443", false},
        {"tcp6 2a02::1.50000<->::1.443", true},
        {"tcp6 2a02::1.50000<->FF02::FB.5353", true},
        {"tcp4 10.0.0.2:50000<->printer.local:631", true},
        {"tcp4 10.0.0.2:50000<->\u2009192.168.1.5:80\u00A0", true},
        {"tcp4 10.0.0.2:50000<->239.255.255.250:1900", true},
        {"no arrow at all", false},
        {"<->", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LANClassifier::isLANConnection(c.connection), c.isLAN) << c.connection;
    }
}

TEST(LANClassifierTests, HostsAndPorts) {
    struct Case {
        const char* endpoint;
        std::optional<std::string> host;
        std::optional<std::int64_t> port;
    };
    // "fe80::1%en0.5353" loses its zone and splits at the final dot. An unclosed bracket still
    // yields port 1 but no host. An empty host or a bare zone gives no host, and an empty or
    // overflowing port gives no port.
    const std::vector<Case> cases = {
        {"17.57.144.20:5223", "17.57.144.20", 5223},
        {"[fe80::1%en0]:5353", "fe80::1", 5353},
        {"fe80::1%en0.5353", "fe80::1", 5353},
        {"2606:4700::1111.443", "2606:4700::1111", 443},
        {"[::1", std::nullopt, 1},
        {"[]:80", std::nullopt, 80},
        {"%en0:80", std::nullopt, 80},
        {"host", "host", std::nullopt},
        {"host:", "host", std::nullopt},
        {"host:99999999999999999999", "host", std::nullopt},
        {"*:*", "*", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LANClassifier::host(c.endpoint), c.host) << c.endpoint;
        EXPECT_EQ(LANClassifier::port(c.endpoint), c.port) << c.endpoint;
    }
}

TEST(LANClassifierTests, IPv4Ranges) {
    struct Case {
        const char* text;
        std::optional<bool> privateOrLocal;  // absent: not an address
    };
    const std::vector<Case> cases = {
        {"0.1.2.3", true},           {"10.255.0.1", true},      {"127.0.0.1", true},
        {"169.254.1.1", true},       {"169.253.1.1", false},    {"172.15.0.1", false},
        {"172.16.0.1", true},        {"172.31.255.1", true},    {"172.32.0.1", false},
        {"192.168.0.1", true},       {"192.169.0.1", false},    {"223.255.255.255", false},
        {"224.0.0.251", true},       {"255.255.255.255", true}, {"100.64.0.1", false},
        {"256.0.0.1", std::nullopt}, {"1.2.3", std::nullopt},   {"1.2.3.4.5", std::nullopt},
        {"1..3.4", std::nullopt},    {"a.b.c.d", std::nullopt}, {"", std::nullopt},
        {"1.2.3.-1", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto address = IPv4::parse(c.text);
        // Stops at the first parse mismatch, since the range checks below need an address.
        ASSERT_EQ(address.has_value(), c.privateOrLocal.has_value()) << c.text;
        if (address) {
            EXPECT_EQ(address->isPrivateOrLocal(), *c.privateOrLocal) << c.text;
            // isPrivate on the raw text must agree with the parsed address.
            EXPECT_EQ(LANClassifier::isPrivate(c.text), *c.privateOrLocal) << c.text;
        }
    }
    // octets keep the written order, most significant first.
    EXPECT_EQ(IPv4::parse("192.0.2.7")->octets(), (std::array<std::uint8_t, 4>{192, 0, 2, 7}));
}

}  // namespace
}  // namespace tollward

/*
 * Checks that ConnectionText writes a TCP socket's endpoints in the text the traffic parser reads,
 * starting from addresses given in presentation form through inet_pton.
 */
#include "SystemTools/Support/ConnectionText.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace tollward::tools {
namespace {

// Packs an address into the 16-byte field a TcpSocket holds. An IPv4 address fills the first four
// bytes and the rest stay zero. A text that inet_pton rejects fails the test.
std::array<std::uint8_t, 16> bytes(int family, const char* text) {
    std::array<std::uint8_t, 16> result{};
    EXPECT_EQ(inet_pton(family, text, result.data()), 1) << text;
    return result;
}

TcpSocket socketOf(int family, const char* local, std::uint16_t localPort, const char* remote,
                   std::uint16_t remotePort) {
    TcpSocket socket;
    socket.family = family;
    socket.local = bytes(family, local);
    socket.remote = bytes(family, remote);
    socket.localPort = localPort;
    socket.remotePort = remotePort;
    return socket;
}

TEST(ConnectionTextTests, WritesEndpointsAsTheTrafficParserReadsThem) {
    struct Case {
        TcpSocket socket;
        std::string scope;
        std::string text;
    };
    // IPv4 endpoints join address and port with a colon and IPv6 endpoints with a dot. A non-empty
    // scope follows each address as %scope.
    const Case cases[] = {
        {socketOf(AF_INET, "192.168.1.5", 50000, "93.184.216.34", 443), "",
         "tcp4 192.168.1.5:50000<->93.184.216.34:443"},
        {socketOf(AF_INET6, "2001:db8::5", 50000, "2606:4700::1111", 443), "",
         "tcp6 2001:db8::5.50000<->2606:4700::1111.443"},
        {socketOf(AF_INET6, "fe80::2", 40000, "fe80::1", 22), "eth0",
         "tcp6 fe80::2%eth0.40000<->fe80::1%eth0.22"},
        // An IPv4 peer of a dual-stack socket reads as IPv4, so a private peer stays private.
        {socketOf(AF_INET6, "::ffff:172.20.10.2", 51000, "::ffff:172.20.10.1", 80), "",
         "tcp4 172.20.10.2:51000<->172.20.10.1:80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionText::format(c.socket, c.scope), c.text);
    }
}

TEST(ConnectionTextTests, WritesIPv4AddressesInPlainDottedDecimal) {
    for (const char* text :
         {"0.0.0.0", "255.255.255.255", "10.0.100.9", "127.0.0.1", "1.20.199.250"}) {
        // Each address must round-trip: inet_pton followed by address gives back exactly the text
        // that went in.
        EXPECT_EQ(ConnectionText::address(AF_INET, bytes(AF_INET, text)), text);
    }
}

}  // namespace
}  // namespace tollward::tools

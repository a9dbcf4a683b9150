/*
 * Checks the netlink listener that reports network changes. Hand-built rtnetlink datagrams
 * exercise the pure filter that decides whether a datagram tells of a change. A datagram forged by
 * another socket checks that only kernel messages count. A private network namespace then makes
 * real link, route and address changes, each of which drain must hear.
 */
#include "TollwardCore/Platform/NetworkChangeSocket.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/route.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tollward {
namespace {

using Bytes = std::vector<std::uint8_t>;

// NLMSG_LENGTH counts the header plus the unpadded body, while the buffer takes NLMSG_SPACE,
// rounded up to netlink alignment as a kernel datagram would be.
template <typename Body>
Bytes message(std::uint16_t type, const Body& body) {
    nlmsghdr header{};
    header.nlmsg_len = NLMSG_LENGTH(sizeof body);
    header.nlmsg_type = type;
    Bytes bytes(NLMSG_SPACE(sizeof body));
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + NLMSG_HDRLEN, &body, sizeof body);
    return bytes;
}

// A route in the main table. A prefix length of 0 makes it a default route, which counts as a
// change; a longer prefix is a route to a network and does not.
Bytes route(std::uint16_t type, std::uint8_t family, std::uint8_t prefixLength) {
    rtmsg body{};
    body.rtm_family = family;
    body.rtm_dst_len = prefixLength;
    body.rtm_table = RT_TABLE_MAIN;
    return message(type, body);
}

Bytes link(std::uint16_t type) {
    ifinfomsg body{};
    body.ifi_family = AF_UNSPEC;
    body.ifi_index = 2;
    return message(type, body);
}

// Appends messages so that one datagram carries several, as netlink allows; the filter must walk
// past an uninteresting first message.
Bytes joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(NetworkChangeSocketTests, TellsOfLinksAddressesAndDefaultRoutesOnly) {
    // The declared length covers only 4 bytes of body, less than an rtmsg, so the filter must not
    // read the route's fields.
    Bytes cutShort = route(RTM_NEWROUTE, AF_INET, 0);
    cutShort.resize(NLMSG_HDRLEN + 4);
    std::uint32_t shortLength = NLMSG_HDRLEN + 4;
    std::memcpy(cutShort.data(), &shortLength, sizeof shortLength);
    // Dropping 4 bytes leaves the header claiming 32 bytes in a 28-byte datagram, which must be
    // refused rather than read past the end.
    Bytes overlong = link(RTM_NEWLINK);
    overlong.resize(overlong.size() - 4);
    ifaddrmsg address{};
    address.ifa_family = AF_INET;
    const struct {
        const char* name;
        Bytes datagram;
        bool change;
    } cases[] = {
        {"a link came or changed", link(RTM_NEWLINK), true},
        {"a link went", link(RTM_DELLINK), true},
        {"a default route came", route(RTM_NEWROUTE, AF_INET, 0), true},
        {"an IPv6 default route went", route(RTM_DELROUTE, AF_INET6, 0), true},
        {"a route to a network", route(RTM_NEWROUTE, AF_INET, 24), false},
        {"an address came", message(RTM_NEWADDR, address), true},
        {"an address went, and its default route with it", message(RTM_DELADDR, address), true},
        {"after a route to a network, a link",
         joined(route(RTM_NEWROUTE, AF_INET6, 64), link(RTM_NEWLINK)), true},
        {"a route message too short for its header", cutShort, false},
        {"a message longer than the datagram", overlong, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkChangeSocket::tellsOfChange(c.datagram), c.change);
    }
}

// The netlink port the socket is bound to.
std::uint32_t portOf(int descriptor) {
    sockaddr_nl local{};
    socklen_t length = sizeof local;
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length);
    return local.nl_pid;
}

// A datagram sent straight to the listener's port by another socket must not count, since only the
// kernel reports changes. The first drain being false shows that opening queued nothing.
TEST(NetworkChangeSocketTests, AnotherProcessCannotPassForTheKernel) {
    NetworkChangeSocket changes;
    ASSERT_TRUE(changes.open());
    EXPECT_FALSE(changes.drain());

    const int forger = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    ASSERT_GE(forger, 0);
    sockaddr_nl target{};
    target.nl_family = AF_NETLINK;
    target.nl_pid = portOf(changes.descriptor());
    const Bytes forged = link(RTM_NEWLINK);
    const ssize_t sent = sendto(forger, forged.data(), forged.size(), 0,
                                reinterpret_cast<const sockaddr*>(&target), sizeof target);
    close(forger);
    // Some kernels refuse sends between user netlink sockets; then nothing can be forged and the
    // test is skipped.
    if (sent != static_cast<ssize_t>(forged.size())) {
        GTEST_SKIP() << "this kernel lets no process send to another's routing socket";
    }
    EXPECT_FALSE(changes.drain());
}

// Brings the interface up.
bool setUp(const char* name) {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    // Copying at most IFNAMSIZ-1 bytes into the zeroed request leaves the name terminated.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    request.ifr_flags = IFF_UP;
    const bool done = ioctl(control, SIOCSIFFLAGS, &request) == 0;
    close(control);
    return done;
}

// Gives the interface the IPv4 address.
bool setAddress(const char* name, const char* text) {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    inet_pton(AF_INET, text, &in.sin_addr);
    std::memcpy(&request.ifr_addr, &in, sizeof in);
    const bool done = ioctl(control, SIOCSIFADDR, &request) == 0;
    close(control);
    return done;
}

// Adds a route to `network` with `mask` through the interface.
bool addRoute(const char* network, const char* mask, const char* device) {
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    rtentry entry{};
    const auto address = [](sockaddr& where, const char* text) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        inet_pton(AF_INET, text, &in.sin_addr);
        std::memcpy(&where, &in, sizeof in);
    };
    address(entry.rt_dst, network);
    address(entry.rt_genmask, mask);
    entry.rt_flags = RTF_UP;
    std::string deviceName(device);
    // rt_dev takes a non-const pointer, so the name is copied into a local string that lives past
    // the ioctl.
    entry.rt_dev = deviceName.data();
    const bool done = ioctl(control, SIOCADDRT, &entry) == 0;
    close(control);
    return done;
}

// In a network namespace of its own, on a thread of its own, so nothing outside it changes.
TEST(NetworkChangeSocketTests, HearsALinkAnAddressAndADefaultRouteOfItsNamespace) {
    // unshare moves only the calling thread into the new namespace. The work therefore runs on a
    // separate thread, and its findings are asserted after join.
    struct Heard {
        bool isolated = false;
        bool opened = false;
        bool quietAtFirst = false;
        bool link = false;
        bool defaultRoute = false;
        bool address = false;
    } heard;
    std::thread([&heard] {
        heard.isolated = unshare(CLONE_NEWNET) == 0;
        if (!heard.isolated) {
            return;
        }
        NetworkChangeSocket changes;
        heard.opened = changes.open();
        heard.quietAtFirst = !changes.drain();
        // drain runs after each successful step, so each change must be heard on its own.
        heard.link = setUp("lo") && changes.drain();
        heard.defaultRoute = addRoute("0.0.0.0", "0.0.0.0", "lo") && changes.drain();
        heard.address = setAddress("lo", "10.9.9.9") && changes.drain();
    }).join();
    if (!heard.isolated) {
        GTEST_SKIP() << "no network namespace can be made here (it takes root or CAP_SYS_ADMIN)";
    }
    ASSERT_TRUE(heard.opened);
    EXPECT_TRUE(heard.quietAtFirst);
    EXPECT_TRUE(heard.link);
    EXPECT_TRUE(heard.defaultRoute);
    EXPECT_TRUE(heard.address);
}

}  // namespace
}  // namespace tollward

/*
 * Checks that TcpSockets::all lists both ends of a loopback TCP connection, for IPv4 and for IPv6,
 * looked up by inode. Each entry must have the right family, ports that pair client and server,
 * the bytes the server end received and the owner's uid, and every IPv4 entry must come before any
 * IPv6 one. LoopbackConnection builds each connection and moves a known payload across it before
 * the listing is taken. The IPv6 half is skipped where no IPv6 loopback can be set up.
 */
#include "SystemTools/Support/TcpSockets.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tollward::tools {
namespace {

// A loopback connection of `family` whose both ends this process holds, after the client sent
// `sent` bytes and the server read them.
class LoopbackConnection {
public:
    LoopbackConnection(int family, const std::string& sent) : family_(family) {
        const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage address{};
        // Sized for the family's own address struct; getsockname below writes the kernel-chosen
        // port back into the same storage, which connect then uses.
        socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        address.ss_family = static_cast<sa_family_t>(family);
        if (family == AF_INET) {
            reinterpret_cast<sockaddr_in&>(address).sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        } else {
            reinterpret_cast<sockaddr_in6&>(address).sin6_addr = in6addr_loopback;
        }
        auto* name = reinterpret_cast<sockaddr*>(&address);
        // Any failure up to here closes the listener and leaves ready_ false, with both ends -1.
        if (listener < 0 || bind(listener, name, length) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, name, &length) != 0) {
            closeIfOpen(listener);
            return;
        }
        client_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client_ >= 0 && connect(client_, name, length) == 0) {
            server_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        // The listener is closed once the one connection is accepted; the test looks up only the
        // two ends.
        close(listener);
        std::string received(sent.size(), '\0');
        const auto size = static_cast<ssize_t>(sent.size());
        // MSG_WAITALL makes recv return only once every byte has arrived, so the server end has
        // read the whole payload before any listing. ready_ also requires the write to have been
        // complete.
        ready_ = server_ >= 0 && write(client_, sent.data(), sent.size()) == size &&
                 recv(server_, received.data(), received.size(), MSG_WAITALL) == size;
    }
    ~LoopbackConnection() {
        closeIfOpen(client_);
        closeIfOpen(server_);
    }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] int family() const { return family_; }
    [[nodiscard]] std::uint64_t clientInode() const { return inodeOf(client_); }
    [[nodiscard]] std::uint64_t serverInode() const { return inodeOf(server_); }

private:
    static void closeIfOpen(int fd) {
        if (fd >= 0) {
            close(fd);
        }
    }
    static std::uint64_t inodeOf(int fd) {
        struct stat status {};
        // 0 for a closed or invalid descriptor; the test checks ready() before relying on the
        // result.
        return fstat(fd, &status) == 0 ? status.st_ino : 0;
    }

    int family_;
    int client_ = -1;
    int server_ = -1;
    bool ready_ = false;
};

const TcpSocket* find(const std::vector<TcpSocket>& sockets, std::uint64_t inode) {
    const auto found = std::find_if(sockets.begin(), sockets.end(),
                                    [&](const TcpSocket& socket) { return socket.inode == inode; });
    // The pointer refers into sockets and is valid only while that vector lives unchanged; it is
    // nullptr when no socket has the inode.
    return found != sockets.end() ? &*found : nullptr;
}

TEST(TcpSocketsTests, ListsTheConnectionsOfBothFamiliesWithWhatTheyReceived) {
    const LoopbackConnection ipv4(AF_INET, "four");
    ASSERT_TRUE(ipv4.ready());
    const LoopbackConnection ipv6(AF_INET6, "six bytes");
    if (!ipv6.ready()) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const auto sockets = TcpSockets::all();
    ASSERT_TRUE(sockets.has_value());
    for (const auto* connection : {&ipv4, &ipv6}) {
        // "four" is 4 bytes and "six bytes" is 9: the amounts each server end must report.
        const std::uint64_t sent = connection == &ipv4 ? 4 : 9;
        const TcpSocket* client = find(*sockets, connection->clientInode());
        const TcpSocket* server = find(*sockets, connection->serverInode());
        ASSERT_NE(client, nullptr) << connection->family();
        ASSERT_NE(server, nullptr) << connection->family();
        EXPECT_EQ(client->family, connection->family());
        EXPECT_EQ(server->family, connection->family());
        // The client's remote port equals the server end's local port, which ties the two entries
        // to one connection.
        EXPECT_EQ(client->remotePort, server->localPort);
        EXPECT_EQ(server->bytesIn, sent);
        EXPECT_EQ(server->uid, geteuid());
    }
    // IPv4 before IPv6, whatever order the kernel walked them in.
    const auto firstIpv6 = std::find_if(sockets->begin(), sockets->end(),
                                        [](const TcpSocket& s) { return s.family == AF_INET6; });
    EXPECT_TRUE(std::none_of(firstIpv6, sockets->end(),
                             [](const TcpSocket& s) { return s.family == AF_INET; }));
}

}  // namespace
}  // namespace tollward::tools

/*
 * Checks that SocketOwners::of maps each TCP socket inode to the pid of a process holding it. The
 * test runs only as root and opens two loopback connections. It starts a NobodysFork and then
 * closes this process's client end of one connection, so only the fork holds it, and picks the
 * four connection sockets out of TcpSockets::all by inode. It appends one more socket whose inode
 * no descriptor has and expects one owner per input, in input order: the fork's pid, this
 * process's pid, or 0.
 */
#include "SystemTools/Support/SocketOwners.hpp"

#include "tests/SystemTools/NobodysFork.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace tollward::tools {
namespace {

// A loopback connection whose both ends this process holds.
struct Connection {
    int client = -1;
    int server = -1;
};

// Reads the listener's bound address, port included, so the client can connect to it, then accepts
// the server end. On any failure the missing ends stay -1, and server is set only after a
// successful connect.
Connection connectTo(int listener) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Connection connection;
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return connection;
    }
    connection.client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection.client >= 0 &&
        connect(connection.client, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        connection.server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return connection;
}

std::uint64_t inodeOf(int fd) {
    struct stat status {};
    // Zero stands for a descriptor that fstat cannot read, such as one already closed.
    return fstat(fd, &status) == 0 ? status.st_ino : 0;
}

TEST(SocketOwnersTests, FindsTheHolderOfEachSocketWhateverItsUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a socket to another user's process takes root";
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the kernel pick a free port, which
    // connectTo reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    const Connection handedOver = connectTo(listener);
    const Connection shared = connectTo(listener);
    ASSERT_GE(handedOver.server, 0);
    ASSERT_GE(shared.server, 0);

    // The fork keeps its copies of the shared connection and the client end this process
    // opened; of that connection this process keeps only the server end.
    const std::uint64_t handedOverClient = inodeOf(handedOver.client);
    const testing::NobodysFork holder(handedOver.server);
    ASSERT_TRUE(holder.ready());
    // Closed only once the fork is ready, so at listing time the fork alone holds this client end;
    // its inode was read above while the descriptor was still open.
    close(handedOver.client);

    const std::vector<std::pair<std::uint64_t, pid_t>> expected = {
        {handedOverClient, holder.pid()},
        {inodeOf(handedOver.server), getpid()},
        {inodeOf(shared.client), getpid()},
        {inodeOf(shared.server), getpid()},
    };
    const auto dump = TcpSockets::all();
    ASSERT_TRUE(dump.has_value());
    std::vector<TcpSocket> sockets;
    for (const auto& socket : *dump) {
        if (std::any_of(expected.begin(), expected.end(),
                        [&](const auto& entry) { return entry.first == socket.inode; })) {
            EXPECT_EQ(socket.uid, 0u);  // each opened by this process, as root
            sockets.push_back(socket);
        }
    }
    ASSERT_EQ(sockets.size(), expected.size());
    TcpSocket unheld;
    unheld.inode = UINT64_MAX;
    sockets.push_back(unheld);

    const auto owners = SocketOwners::of(sockets);
    ASSERT_EQ(owners.size(), sockets.size());
    EXPECT_EQ(owners.back(), 0);  // the socket no process holds
    for (std::size_t i = 0; i + 1 < sockets.size(); ++i) {
        const auto entry = std::find_if(expected.begin(), expected.end(), [&](const auto& pair) {
            return pair.first == sockets[i].inode;
        });
        // entry is always found, because before the unheld socket was appended sockets held only
        // inodes from expected, and the loop stops before that last one.
        EXPECT_EQ(owners[i], entry->second) << sockets[i].inode;
    }
    for (const int fd : {listener, handedOver.server, shared.client, shared.server}) {
        close(fd);
    }
}

}  // namespace
}  // namespace tollward::tools

#include "SystemTools/Support/TcpSockets.hpp"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

namespace tollward::tools::TcpSockets {

namespace {

// The kernel's TCP states (include/net/tcp_states.h).
constexpr unsigned tcpListen = 10;
constexpr unsigned tcpTimeWait = 6;
constexpr unsigned tcpSynReceived = 3;
constexpr unsigned tcpMaxStates = 12;

constexpr std::size_t align4(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

template <typename T>
T readAt(const std::uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

std::uint32_t wantedStates() {
    std::uint32_t states = 0;
    for (unsigned state = 1; state < tcpMaxStates; ++state) {
        if (state != tcpListen && state != tcpTimeWait && state != tcpSynReceived) {
            states |= 1u << state;
        }
    }
    return states;
}

template <typename Body>
bool send(int fd, std::uint16_t type, const Body& body) {
    struct {
        nlmsghdr header;
        Body body;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = type;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.body = body;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                  sizeof kernel) == static_cast<ssize_t>(sizeof message);
}

// The older form of the request dumps both address families in one walk of the kernel's
// connection table, which is most of a dump's cost even when the table is empty.
bool requestBothFamilies(int fd) {
    inet_diag_req body{};
    body.idiag_states = wantedStates();
    body.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    return send(fd, TCPDIAG_GETSOCK, body);
}

bool request(int fd, std::uint8_t family) {
    inet_diag_req_v2 body{};
    body.sdiag_family = family;
    body.sdiag_protocol = IPPROTO_TCP;
    body.idiag_states = wantedStates();
    body.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    return send(fd, SOCK_DIAG_BY_FAMILY, body);
}

void readCounters(const std::uint8_t* info, std::size_t length, TcpSocket& socket) {
    constexpr std::size_t receivedEnd =
        offsetof(tcp_info, tcpi_bytes_received) + sizeof(tcp_info::tcpi_bytes_received);
    constexpr std::size_t ackedEnd =
        offsetof(tcp_info, tcpi_bytes_acked) + sizeof(tcp_info::tcpi_bytes_acked);
    if (length >= receivedEnd) {
        socket.bytesIn = readAt<std::uint64_t>(info + offsetof(tcp_info, tcpi_bytes_received));
    }
    if (length >= ackedEnd) {
        socket.bytesOut = readAt<std::uint64_t>(info + offsetof(tcp_info, tcpi_bytes_acked));
    }
}

// One answer message: the socket and its attributes, of which only the TCP info is read.
std::optional<TcpSocket> decode(const std::uint8_t* data, std::size_t length) {
    if (length < sizeof(inet_diag_msg)) {
        return std::nullopt;
    }
    const auto message = readAt<inet_diag_msg>(data);
    if (message.idiag_inode == 0) {
        return std::nullopt;
    }
    TcpSocket socket;
    socket.family = message.idiag_family;
    std::memcpy(socket.local.data(), message.id.idiag_src, sizeof message.id.idiag_src);
    std::memcpy(socket.remote.data(), message.id.idiag_dst, sizeof message.id.idiag_dst);
    socket.localPort = ntohs(message.id.idiag_sport);
    socket.remotePort = ntohs(message.id.idiag_dport);
    socket.interfaceIndex = message.id.idiag_if;
    socket.inode = message.idiag_inode;
    socket.uid = message.idiag_uid;
    std::size_t at = align4(sizeof(inet_diag_msg));
    while (at + sizeof(nlattr) <= length) {
        const auto attribute = readAt<nlattr>(data + at);
        if (attribute.nla_len < sizeof(nlattr) || at + attribute.nla_len > length) {
            break;
        }
        if ((attribute.nla_type & NLA_TYPE_MASK) == INET_DIAG_INFO) {
            readCounters(data + at + sizeof(nlattr), attribute.nla_len - sizeof(nlattr), socket);
        }
        at += align4(attribute.nla_len);
    }
    return socket;
}

// Reads the answers of `type` to one dump into `sockets`; false when the dump failed.
bool collect(int fd, std::uint16_t type, std::vector<TcpSocket>& sockets) {
    // Left uninitialised: the kernel touches only the pages it fills.
    constexpr std::size_t bufferSize = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
    for (;;) {
        const ssize_t received = recv(fd, buffer.get(), bufferSize, 0);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        if (received <= 0) {
            return false;
        }
        const auto total = static_cast<std::size_t>(received);
        std::size_t at = 0;
        while (at + sizeof(nlmsghdr) <= total) {
            const auto header = readAt<nlmsghdr>(buffer.get() + at);
            if (header.nlmsg_len < sizeof(nlmsghdr) || at + header.nlmsg_len > total) {
                return false;
            }
            if (header.nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (header.nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            if (header.nlmsg_type == type) {
                const std::size_t headerLength = align4(sizeof(nlmsghdr));
                if (auto socket =
                        decode(buffer.get() + at + headerLength, header.nlmsg_len - headerLength)) {
                    sockets.push_back(*socket);
                }
            }
            at += align4(header.nlmsg_len);
        }
    }
}

// One request per family, for a kernel that no longer answers the older form.
bool collectByFamily(int fd, std::vector<TcpSocket>& sockets) {
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        // A kernel without IPv6 answers that dump with an error; the IPv4 sockets still count.
        if (!request(fd, family) || !collect(fd, SOCK_DIAG_BY_FAMILY, sockets)) {
            return family != AF_INET;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<TcpSocket>> all() {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) {
        return std::nullopt;
    }
    // Growing copies every socket again into fresh memory, while the pages a reservation
    // leaves untouched cost nothing.
    std::vector<TcpSocket> sockets;
    sockets.reserve(std::size_t{1} << 16);
    bool ok = requestBothFamilies(fd) && collect(fd, TCPDIAG_GETSOCK, sockets);
    if (ok) {
        // IPv4 first, as the kernel lists them family by family.
        std::stable_partition(sockets.begin(), sockets.end(),
                              [](const TcpSocket& socket) { return socket.family == AF_INET; });
    } else {
        sockets.clear();
        ok = collectByFamily(fd, sockets);
    }
    close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return sockets;
}

}  // namespace tollward::tools::TcpSockets

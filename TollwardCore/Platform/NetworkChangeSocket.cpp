#include "TollwardCore/Platform/NetworkChangeSocket.hpp"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tollward {

namespace {

// Larger than any message of the link, address and route groups.
constexpr std::size_t bufferSize = 64 * 1024;

template <typename T>
T readAt(const std::uint8_t* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

bool isChange(const nlmsghdr& header, std::span<const std::uint8_t> body) {
    switch (header.nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
        // A default route that goes with its interface's address goes without a word of its
        // own.
        case RTM_NEWADDR:
        case RTM_DELADDR:
            return true;
        case RTM_NEWROUTE:
        case RTM_DELROUTE:
            // A default route is the one to no prefix at all.
            return body.size() >= sizeof(rtmsg) && readAt<rtmsg>(body.data()).rtm_dst_len == 0;
        default:
            return false;
    }
}

}  // namespace

NetworkChangeSocket::~NetworkChangeSocket() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool NetworkChangeSocket::open() {
    if (descriptor_ >= 0) {
        return true;
    }
    const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0) {
        return false;
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                      RTMGRP_IPV6_ROUTE;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(socket);
        return false;
    }
    descriptor_ = socket;
    return true;
}

bool NetworkChangeSocket::drain() {
    if (descriptor_ < 0) {
        return false;
    }
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bufferSize);
    bool changed = false;
    for (;;) {
        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t received = ::recvfrom(descriptor_, buffer.get(), bufferSize, 0,
                                            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The kernel dropped messages it had for this socket: any of them may be a change.
            if (errno == ENOBUFS) {
                changed = true;
                continue;
            }
            return changed;
        }
        // Any process may send this socket a datagram; only the kernel's tell of the network.
        if (sender.nl_pid == 0 &&
            tellsOfChange({buffer.get(), static_cast<std::size_t>(received)})) {
            changed = true;
        }
    }
}

bool NetworkChangeSocket::tellsOfChange(std::span<const std::uint8_t> datagram) noexcept {
    std::size_t at = 0;
    while (at + sizeof(nlmsghdr) <= datagram.size()) {
        const auto header = readAt<nlmsghdr>(datagram.data() + at);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > datagram.size() - at) {
            return false;
        }
        const std::size_t bodyAt = at + NLMSG_HDRLEN;
        if (isChange(header, datagram.subspan(bodyAt, at + header.nlmsg_len - bodyAt))) {
            return true;
        }
        at += NLMSG_ALIGN(header.nlmsg_len);
    }
    return false;
}

}  // namespace tollward

/*
 * Turns the addresses and ports of a TCP socket into one line of text. format first collapses an
 * IPv6 socket whose two ends are both IPv4-mapped into plain IPv4. It then writes each end through
 * endpoint, which joins address and port with ':' for IPv4 and '.' for IPv6, and appends a scope
 * to link-local IPv6 addresses.
 */
#include "SystemTools/Support/ConnectionText.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>

namespace tollward::tools::ConnectionText {

namespace {

// The ::ffff:0:0/96 prefix of IPv4-mapped IPv6 addresses; the IPv4 address is the last four bytes.
constexpr std::array<std::uint8_t, 12> mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool isMapped(const std::array<std::uint8_t, 16>& bytes) {
    return std::equal(mappedPrefix.begin(), mappedPrefix.end(), bytes.begin());
}

std::array<std::uint8_t, 16> unmapped(const std::array<std::uint8_t, 16>& bytes) {
    std::array<std::uint8_t, 16> result{};
    std::copy(bytes.begin() + 12, bytes.end(), result.begin());
    return result;
}

bool isLinkLocal(const std::array<std::uint8_t, 16>& bytes) {
    // fe80::/10 means a first byte of 0xFE and the top two bits of the second byte equal to 10, so
    // 0xFE80 through 0xFEBF match.
    return bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
}

std::string endpoint(int family, const std::array<std::uint8_t, 16>& bytes, std::uint16_t port,
                     const std::string& scopeName) {
    if (family == AF_INET) {
        return address(AF_INET, bytes) + ":" + std::to_string(port);
    }
    std::string text = address(AF_INET6, bytes);
    if (isLinkLocal(bytes) && !scopeName.empty()) {
        text += "%" + scopeName;
    }
    return text + "." + std::to_string(port);
}

}  // namespace

std::string address(int family, const std::array<std::uint8_t, 16>& bytes) {
    if (family == AF_INET) {
        // What inet_ntop writes, without its formatted printing: nettop writes two addresses
        // for each of thousands of connections.
        std::string text;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0) {
                text += '.';
            }
            text += std::to_string(bytes[i]);
        }
        return text;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, bytes.data(), text, sizeof text) == nullptr) {
        return "?";
    }
    return text;
}

std::string format(const TcpSocket& socket, const std::string& scopeName) {
    int family = socket.family;
    auto local = socket.local;
    auto remote = socket.remote;
    // Both ends must be mapped; a socket with only one mapped end stays tcp6 and keeps its IPv6
    // text.
    if (family == AF_INET6 && isMapped(local) && isMapped(remote)) {
        family = AF_INET;
        local = unmapped(local);
        remote = unmapped(remote);
    }
    return std::string(family == AF_INET ? "tcp4 " : "tcp6 ") +
           endpoint(family, local, socket.localPort, scopeName) + "<->" +
           endpoint(family, remote, socket.remotePort, scopeName);
}

}  // namespace tollward::tools::ConnectionText

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tollward::tools {

// One TCP socket as the kernel's socket diagnostics report it.
struct TcpSocket {
    int family = 0;                        // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> local{};  // IPv4 in the first four bytes
    std::array<std::uint8_t, 16> remote{};
    std::uint16_t localPort = 0;
    std::uint16_t remotePort = 0;
    std::uint32_t interfaceIndex = 0;  // the device it is bound to, 0 when none
    std::uint64_t inode = 0;
    std::uint32_t uid = 0;       // the user that opened it
    std::uint64_t bytesIn = 0;   // bytes received
    std::uint64_t bytesOut = 0;  // bytes sent and acknowledged by the peer
};

namespace TcpSockets {

// Every TCP socket of this network namespace that is connected or closing (listeners and
// sockets no process holds any more are left out), or nothing when the kernel cannot be asked.
[[nodiscard]] std::optional<std::vector<TcpSocket>> all();

}  // namespace TcpSockets

}  // namespace tollward::tools

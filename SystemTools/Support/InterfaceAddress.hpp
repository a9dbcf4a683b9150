#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tollward::tools {

// One IPv4 or IPv6 address of an interface, in the system's order.
struct InterfaceAddress {
    std::string interface;
    int family = 0;                          // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> address{};  // IPv4 in the first four bytes
    std::array<std::uint8_t, 16> netmask{};
    std::optional<std::array<std::uint8_t, 4>> broadcast;  // IPv4 only
    std::uint32_t scopeId = 0;                             // IPv6 only

    // The system's address list; empty when it cannot be read.
    [[nodiscard]] static std::vector<InterfaceAddress> all();
};

}  // namespace tollward::tools

#pragma once

#include "SystemTools/Support/TcpSockets.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace tollward::tools::ConnectionText {

// An address in its usual text form (dotted IPv4, RFC 5952 IPv6).
[[nodiscard]] std::string address(int family, const std::array<std::uint8_t, 16>& bytes);

// "tcp4 <local>:<port><-><remote>:<port>"; IPv6 endpoints are written "<address>.<port>",
// with "%<scopeName>" after a link-local address when a scope is given. An IPv4 peer reached
// through an IPv6 socket is written as IPv4, so that its address reads as what it is.
[[nodiscard]] std::string format(const TcpSocket& socket, const std::string& scopeName);

}  // namespace tollward::tools::ConnectionText

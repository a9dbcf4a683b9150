#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// Which connections are local traffic that must not count against the data plan: peers on
// private, link-local, loopback and multicast addresses, and peerless sockets on a discovery port.
namespace tollward::LANClassifier {

// mDNS, SSDP, LLMNR, NetBIOS, DHCP, DHCPv6, NAT-PMP/PCP and WS-Discovery.
[[nodiscard]] const std::set<std::int64_t>& discoveryPorts();

// A connection text "<local><-><remote>"; only the remote address is judged, and a text without
// "<->" counts as remote traffic.
[[nodiscard]] bool isLANConnection(std::string_view connection);
[[nodiscard]] bool isLANEndpoint(std::string_view endpoint);

// "[host]:port", "host.port" for IPv6 (more than one ":"), else "host:port"; a zone after "%"
// is dropped. Absent when nothing is left.
[[nodiscard]] std::optional<std::string> host(std::string_view endpoint);
// The number after the last ":" or ".", or absent.
[[nodiscard]] std::optional<std::int64_t> port(std::string_view endpoint);
[[nodiscard]] bool isPrivate(std::string_view host);

}  // namespace tollward::LANClassifier

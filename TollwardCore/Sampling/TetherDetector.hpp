#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Finds an idle tether: an interface beside the default route that holds an address in a
// phone-hotspot range, so a phone is tethered but the computer is not using it.
namespace tollward::TetherDetector {

// One IPv4 address of an interface, in numeric dotted form.
struct InterfaceAddress {
    std::string name;
    std::string ipv4;

    bool operator==(const InterfaceAddress&) const = default;
};

// The system's IPv4 interface addresses (getifaddrs), in its order; empty on failure.
[[nodiscard]] std::vector<InterfaceAddress> systemAddresses();

// The interface of the first address, outside the default route's interface, that begins with
// one of the prefixes. Absent without a default route: nothing is idle beside no route.
[[nodiscard]] std::optional<std::string> idleTether(
    const std::string& defaultRouteInterface, const std::vector<InterfaceAddress>& addresses,
    const std::vector<std::string>& hotspotPrefixes);

// Where the addresses come from; tests pass their own.
using AddressScan = std::function<std::vector<InterfaceAddress>()>;

[[nodiscard]] std::optional<std::string> current(const std::string& defaultRouteInterface,
                                                 const std::vector<std::string>& hotspotPrefixes,
                                                 const AddressScan& scan = systemAddresses);

}  // namespace tollward::TetherDetector

/*
 * Lists the system's IPv4 interface addresses and picks an interface, other than the default
 * route's, whose address falls in a hotspot range. `current` takes the addresses from a
 * replaceable scan, `systemAddresses` by default, calls it once and hands the result to
 * `idleTether`.
 */
#include "TollwardCore/Sampling/TetherDetector.hpp"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "TollwardCore/Foundation/Utf8.hpp"

namespace tollward::TetherDetector {

std::vector<InterfaceAddress> systemAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0 || list == nullptr) {
        return {};
    }
    std::vector<InterfaceAddress> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries with no address or a non-IPv4 family are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        // 1025 bytes is the customary NI_MAXHOST size, room for any numeric host text.
        char host[1025];
        std::memset(host, 0, sizeof host);
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                        NI_NUMERICHOST) != 0) {
            continue;
        }
        // Name and address are copied into strings here, before `freeifaddrs` releases the list
        // they point into.
        addresses.push_back({Utf8::repaired(entry->ifa_name != nullptr ? entry->ifa_name : ""),
                             Utf8::repaired(host)});
    }
    freeifaddrs(list);
    return addresses;
}

std::optional<std::string> idleTether(const std::string& defaultRouteInterface,
                                      const std::vector<InterfaceAddress>& addresses,
                                      const std::vector<std::string>& hotspotPrefixes) {
    if (defaultRouteInterface.empty()) {
        return std::nullopt;
    }
    for (const auto& address : addresses) {
        if (address.name == defaultRouteInterface) {
            continue;
        }
        for (const auto& prefix : hotspotPrefixes) {
            if (address.ipv4.starts_with(prefix)) {
                return address.name;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> current(const std::string& defaultRouteInterface,
                                   const std::vector<std::string>& hotspotPrefixes,
                                   const AddressScan& scan) {
    return idleTether(defaultRouteInterface, scan(), hotspotPrefixes);
}

}  // namespace tollward::TetherDetector

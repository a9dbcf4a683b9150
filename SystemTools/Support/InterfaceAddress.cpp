/*
 * Copies the system's interface address list from getifaddrs into InterfaceAddress values and
 * frees the list before returning. Only IPv4 and IPv6 entries that have both a name and an address
 * are kept.
 */
#include "SystemTools/Support/InterfaceAddress.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace tollward::tools {

std::vector<InterfaceAddress> InterfaceAddress::all() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return result;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr) {
            continue;
        }
        InterfaceAddress item;
        item.interface = entry->ifa_name;
        item.family = entry->ifa_addr->sa_family;
        if (item.family == AF_INET) {
            sockaddr_in address;
            // Copying the generic sockaddr into a typed local reads it without a pointer cast; the
            // same local is reused for the netmask and the broadcast address.
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            std::memcpy(item.address.data(), &address.sin_addr, 4);
            if (entry->ifa_netmask != nullptr) {
                std::memcpy(&address, entry->ifa_netmask, sizeof address);
                std::memcpy(item.netmask.data(), &address.sin_addr, 4);
            }
            // The broadcast field means something only when IFF_BROADCAST is set, since on
            // point-to-point links the same pointer holds the peer address.
            if ((entry->ifa_flags & IFF_BROADCAST) != 0 && entry->ifa_broadaddr != nullptr) {
                std::memcpy(&address, entry->ifa_broadaddr, sizeof address);
                std::array<std::uint8_t, 4> broadcast{};
                std::memcpy(broadcast.data(), &address.sin_addr, 4);
                item.broadcast = broadcast;
            }
        } else if (item.family == AF_INET6) {
            sockaddr_in6 address;
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            std::memcpy(item.address.data(), &address.sin6_addr, 16);
            // The scope id names the link that a link-local address belongs to; for IPv4 it stays
            // zero.
            item.scopeId = address.sin6_scope_id;
            if (entry->ifa_netmask != nullptr) {
                std::memcpy(&address, entry->ifa_netmask, sizeof address);
                std::memcpy(item.netmask.data(), &address.sin6_addr, 16);
            }
        } else {
            continue;
        }
        result.push_back(std::move(item));
    }
    freeifaddrs(list);
    return result;
}

}  // namespace tollward::tools

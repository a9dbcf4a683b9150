// ifconfig <interface>: flags, addresses and state of one interface, and "expensive" when
// NetworkManager counts its connection as metered, "unknown" when it gave no answer.

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/ConnectionText.hpp"
#include "SystemTools/Support/InterfaceAddress.hpp"
#include "SystemTools/Support/MeteredState.hpp"
#include "SystemTools/Support/NetworkInterface.hpp"
#include "SystemTools/Support/ToolText.hpp"

#include <net/if.h>
#include <sys/socket.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <utility>

using namespace tollward::tools;

namespace {

std::string flagNames(std::uint32_t flags) {
    // Names are joined with commas in this table's order, so 0x1043 gives
    // "UP,BROADCAST,RUNNING,MULTICAST"; bits without an entry show only in the hex value.
    static constexpr std::pair<std::uint32_t, const char*> names[] = {
        {IFF_UP, "UP"},
        {IFF_BROADCAST, "BROADCAST"},
        {IFF_DEBUG, "DEBUG"},
        {IFF_LOOPBACK, "LOOPBACK"},
        {IFF_POINTOPOINT, "POINTOPOINT"},
        {IFF_NOTRAILERS, "NOTRAILERS"},
        {IFF_RUNNING, "RUNNING"},
        {IFF_NOARP, "NOARP"},
        {IFF_PROMISC, "PROMISC"},
        {IFF_ALLMULTI, "ALLMULTI"},
        {IFF_MULTICAST, "MULTICAST"},
    };
    std::string text;
    for (const auto& [flag, name] : names) {
        if ((flags & flag) != 0) {
            if (!text.empty()) {
                text += ',';
            }
            text.append(name);
        }
    }
    return text;
}

// Lower-case hex without "0x" or leading zeros; at most eight digits, which fit in 16 bytes.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// Counts the set bits in all 16 bytes, which equals the prefix when the mask is contiguous:
// ffff:ffff:ffff:ffff:: gives 64.
int prefixLength(const std::array<std::uint8_t, 16>& mask) {
    int bits = 0;
    for (const std::uint8_t byte : mask) {
        bits += std::popcount(byte);
    }
    return bits;
}

std::string addressLine(const InterfaceAddress& address, const std::string& name) {
    if (address.family == AF_INET) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            mask = (mask << 8) | address.netmask[i];
        }
        char maskText[16];
        std::snprintf(maskText, sizeof maskText, "0x%08x", mask);
        std::string line =
            "\tinet " + ConnectionText::address(AF_INET, address.address) + " netmask " + maskText;
        if (address.broadcast) {
            // The broadcast is copied to the front of a zeroed 16-byte array, the shape
            // `ConnectionText::address` takes.
            std::array<std::uint8_t, 16> broadcast{};
            std::copy(address.broadcast->begin(), address.broadcast->end(), broadcast.begin());
            line += " broadcast " + ConnectionText::address(AF_INET, broadcast);
        }
        return line + "\n";
    }
    std::string line = "\tinet6 " + ConnectionText::address(AF_INET6, address.address);
    // A scoped address, such as a link-local one, gets "%" and the interface name, which is
    // cleaned like all outside text.
    if (address.scopeId != 0) {
        line += '%';
        line += ToolText::printable(name);
    }
    line += " prefixlen " + std::to_string(prefixLength(address.netmask));
    if (address.scopeId != 0) {
        line += " scopeid 0x" + hex(address.scopeId);
    }
    return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = Arguments::of(argc, argv);
    // Exactly one argument is taken; one starting with '-' counts as an option, and the usage is
    // shown instead.
    if (arguments.size() != 1 || arguments[0].starts_with('-')) {
        return Arguments::usage("ifconfig <interface>");
    }
    const auto interface = NetworkInterface::read(arguments[0]);
    if (!interface) {
        return Arguments::fail("ifconfig: interface does not exist");
    }
    const std::string& name = interface->name;
    std::string output = ToolText::printable(name) + ": flags=" + hex(interface->flags) + "<" +
                         flagNames(interface->flags) + "> mtu " + std::to_string(interface->mtu) +
                         "\n";
    if (!interface->hardwareAddress.empty()) {
        output += "\tether " + interface->hardwareAddress + "\n";
    }
    for (const auto& address : InterfaceAddress::all()) {
        // Addresses come for every interface and are kept only where the name matches exactly.
        if (address.interface == name) {
            output += addressLine(address, name);
        }
    }
    // No answer is no verdict: a reader must not take it for a connection that is not metered.
    if (const auto metered = MeteredState::ofInterface(name); !metered) {
        // A connection that is not metered adds no line; only a missing answer or a metered one is
        // printed.
        output += "\tmetered: unknown\n";
    } else if (*metered) {
        output += "\tmetered: expensive\n";
    }
    // RUNNING, not UP, decides whether the interface counts as active.
    output += (interface->flags & IFF_RUNNING) != 0 ? "\tstatus: active\n" : "\tstatus: inactive\n";
    return Arguments::print(output);
}

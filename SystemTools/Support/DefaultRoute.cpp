/*
 * Finds the default route by parsing the kernel's IPv4 and IPv6 route tables as text. Each parser
 * splits lines into whitespace columns and keeps only routes that are up, not rejecting, and have
 * an all-zero destination and zero mask or prefix. keepBest holds the lowest metric seen, and on
 * equal metrics the earlier line wins. current tries the IPv4 table first and turns to the IPv6
 * table only when that table yields nothing or cannot be read.
 */
#include "SystemTools/Support/DefaultRoute.hpp"

#include "SystemTools/Support/ConnectionText.hpp"
#include "SystemTools/Support/NetworkInterface.hpp"
#include "SystemTools/Support/ProcFile.hpp"

#include <net/route.h>
#include <sys/socket.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace tollward::tools {

namespace {

std::vector<std::string> columns(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
        result.push_back(word);
    }
    return result;
}

std::optional<std::uint32_t> number32(std::string_view text, int base) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first non-digit, so "12x" would read as 12 without the end check;
    // empty text and out-of-range values are refused as well.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint32_t> hex32(std::string_view text) {
    return number32(text, 16);
}

std::optional<std::uint32_t> decimal32(std::string_view text) {
    return number32(text, 10);
}

// A 32-digit hex address of /proc/net/ipv6_route, in network byte order.
std::optional<std::array<std::uint8_t, 16>> hexAddress(std::string_view text) {
    if (text.size() != 32) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        // Two hex digits per byte, leftmost pair first, so "fe80..." gives bytes[0] = 0xFE and
        // bytes[1] = 0x80.
        const auto byte = hex32(text.substr(2 * i, 2));
        if (!byte) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(*byte);
    }
    return bytes;
}

struct Candidate {
    DefaultRoute route;
    std::uint32_t metric = 0;
};

void keepBest(std::optional<Candidate>& best, Candidate candidate) {
    if (!best || candidate.metric < best->metric) {
        best = std::move(candidate);
    }
}

}  // namespace

std::optional<DefaultRoute> DefaultRoute::parseIPv4(std::string_view routeTable) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; addresses are the raw
    // 32-bit words in host (little-endian) order.
    std::optional<Candidate> best;
    std::istringstream lines{std::string(routeTable)};
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        const auto fields = columns(line);
        if (fields.size() < 8 || !NetworkInterface::isValidName(fields[0])) {
            continue;
        }
        const auto destination = hex32(fields[1]);
        const auto gateway = hex32(fields[2]);
        const auto flags = hex32(fields[3]);
        const auto metric = decimal32(fields[6]);
        const auto mask = hex32(fields[7]);
        if (!destination || !gateway || !flags || !metric || !mask || *destination != 0 ||
            *mask != 0 || (*flags & RTF_UP) == 0 || (*flags & RTF_REJECT) != 0) {
            continue;
        }
        Candidate candidate;
        candidate.route.interface = fields[0];
        // Without RTF_GATEWAY the route goes straight onto the link, and gateway stays empty
        // whatever the gateway column holds.
        if ((*flags & RTF_GATEWAY) != 0) {
            std::array<std::uint8_t, 16> bytes{};
            const std::uint32_t word = *gateway;
            for (std::size_t i = 0; i < 4; ++i) {
                // The word is the address bytes read as a little-endian number, so its low byte is
                // the first octet: 0x0101A8C0 becomes 192.168.1.1.
                bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
            }
            candidate.route.gateway = ConnectionText::address(AF_INET, bytes);
        }
        candidate.metric = *metric;
        keepBest(best, std::move(candidate));
    }
    // An empty table, or one holding only non-default routes, leaves best unset.
    if (!best) {
        return std::nullopt;
    }
    return best->route;
}

std::optional<DefaultRoute> DefaultRoute::parseIPv6(std::string_view routeTable) {
    // destination, its prefix length, source, its prefix length, next hop, metric, reference
    // count, use count, flags, interface.
    std::optional<Candidate> best;
    std::istringstream lines{std::string(routeTable)};
    for (std::string line; std::getline(lines, line);) {
        const auto fields = columns(line);
        // Here the interface name is the tenth column rather than the first, and this table has no
        // title line to skip.
        if (fields.size() < 10 || !NetworkInterface::isValidName(fields[9])) {
            continue;
        }
        const auto destination = hexAddress(fields[0]);
        const auto prefix = hex32(fields[1]);
        const auto nextHop = hexAddress(fields[4]);
        // Unlike the IPv4 table, this one writes the metric in hex, so 00000400 is 1024.
        const auto metric = hex32(fields[5]);
        const auto flags = hex32(fields[8]);
        if (!destination || !prefix || !nextHop || !metric || !flags || *prefix != 0 ||
            *destination != std::array<std::uint8_t, 16>{} || (*flags & RTF_UP) == 0 ||
            (*flags & RTF_REJECT) != 0) {
            continue;
        }
        Candidate candidate;
        candidate.route.interface = fields[9];
        candidate.route.isIPv6 = true;
        if ((*flags & RTF_GATEWAY) != 0) {
            // The next hop is already in network byte order and goes to its text form unchanged.
            candidate.route.gateway = ConnectionText::address(AF_INET6, *nextHop);
        }
        candidate.metric = *metric;
        keepBest(best, std::move(candidate));
    }
    if (!best) {
        return std::nullopt;
    }
    return best->route;
}

std::optional<DefaultRoute> DefaultRoute::current() {
    if (const auto table = ProcFile::read("/proc/net/route")) {
        if (auto route = parseIPv4(*table)) {
            return route;
        }
    }
    if (const auto table = ProcFile::read("/proc/net/ipv6_route")) {
        return parseIPv6(*table);
    }
    return std::nullopt;
}

}  // namespace tollward::tools

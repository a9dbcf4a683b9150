/*
 * Finds a tether interface that has an address but does not carry the default route.
 * systemAddresses lists each interface's IPv4 address as text, and idleTether returns the first
 * interface off the default route whose address begins with a hotspot prefix. current joins the
 * two through an injected scan, so the matching can also run on given addresses. Interface names
 * and host text from the system pass through a UTF-8 repair, so the returned strings are well
 * formed.
 */
#include "TollwardCore/TetherDetector.hpp"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace tollward::TetherDetector {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when there is none.
std::size_t sequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Checking the size first keeps byte(1) and the loop inside the view when the text ends
    // mid-sequence. The second byte carries the narrowed range, so E0 9F 80, an overlong form,
    // returns 0.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The C string as UTF-8, each byte that starts no well-formed sequence replaced by U+FFFD.
std::string repairedText(const char* cString) {
    std::string_view text(cString);
    std::string repaired;
    repaired.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        // Only one byte is dropped per failure, so a valid sequence right after a stray byte is
        // kept. For example, "a\xFFb" becomes a, U+FFFD, b.
        if (length == 0) {
            repaired += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            repaired += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return repaired;
}

}  // namespace

std::vector<InterfaceAddress> systemAddresses() {
    ifaddrs* list = nullptr;
    // A failed call yields an empty list, not an error, so callers simply see no interfaces.
    if (getifaddrs(&list) != 0 || list == nullptr) {
        return {};
    }
    std::vector<InterfaceAddress> addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Only IPv4 entries are kept, which is why sockaddr_in is the length passed to
        // getnameinfo; NI_NUMERICHOST asks for the numeric address, not a name lookup.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        char host[1025];
        std::memset(host, 0, sizeof host);
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0,
                        NI_NUMERICHOST) != 0) {
            continue;
        }
        addresses.push_back(
            {repairedText(entry->ifa_name != nullptr ? entry->ifa_name : ""), repairedText(host)});
    }
    // Freed only after every entry's name has been copied into a string, because ifa_name points
    // into this list.
    freeifaddrs(list);
    return addresses;
}

std::optional<std::string> idleTether(const std::string& defaultRouteInterface,
                                      const std::vector<InterfaceAddress>& addresses,
                                      const std::vector<std::string>& hotspotPrefixes) {
    // With no default route nothing is reported, even when a hotspot address is present.
    if (defaultRouteInterface.empty()) {
        return std::nullopt;
    }
    for (const auto& address : addresses) {
        if (address.name == defaultRouteInterface) {
            continue;
        }
        for (const auto& prefix : hotspotPrefixes) {
            // The first match in address order wins, and prefixes match as plain text. A prefix
            // such as "172.20." needs its trailing dot, or it would also match "172.200.".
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

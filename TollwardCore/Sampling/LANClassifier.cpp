/*
 * Decides whether a connection text counts as local traffic by splitting it at "<->" and judging
 * the remote side. A private or local peer address counts; a peerless remote counts only when the
 * local port is a discovery port. Endpoints are cut into host and port by host and port. isPrivate
 * then judges the host, first as IPv4, then by IPv6 prefix text and the ".local" suffix.
 */
#include "TollwardCore/Sampling/LANClassifier.hpp"

#include <algorithm>
#include <cctype>

#include "TollwardCore/Platform/ToolText.hpp"
#include "TollwardCore/Sampling/IPv4.hpp"

namespace tollward::LANClassifier {

namespace {

constexpr std::string_view separator = "<->";

// A remote that begins with "*" stands for a socket with no peer.
bool startsWithPeerless(std::string_view text) {
    return !text.empty() && text.front() == '*';
}

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

const std::set<std::int64_t>& discoveryPorts() {
    static const std::set<std::int64_t> ports{5353, 1900, 5355, 137,  138,  139, 67,
                                              68,   546,  547,  5350, 5351, 3702};
    return ports;
}

bool isLANConnection(std::string_view connection) {
    const auto arrow = connection.find(separator);
    if (arrow == std::string_view::npos) {
        return false;
    }
    const auto local = connection.substr(0, arrow);
    const auto remote = connection.substr(arrow + separator.size());
    if (isLANEndpoint(remote)) {
        return true;
    }
    if (!startsWithPeerless(ToolText::trimWhiteSpace(remote))) {
        return false;
    }
    // A socket without a peer: judge its local port, after any leading protocol word.
    const auto pieces = ToolText::splitDroppingEmpty(local, ' ', 1);
    const auto localEndpoint = pieces.empty() ? local : pieces.back();
    const auto localPort = port(localEndpoint);
    return localPort && discoveryPorts().contains(*localPort);
}

bool isLANEndpoint(std::string_view endpoint) {
    const auto trimmed = ToolText::trimWhiteSpace(endpoint);
    if (trimmed.empty() || startsWithPeerless(trimmed)) {
        return false;
    }
    const auto hostText = host(trimmed);
    return hostText && isPrivate(*hostText);
}

std::optional<std::string> host(std::string_view endpoint) {
    std::string_view hostText;
    if (!endpoint.empty() && endpoint.front() == '[') {
        const auto close = endpoint.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        hostText = endpoint.substr(1, close - 1);
    } else {
        // The tool writes an IPv6 port after a dot, since the address itself holds colons.
        const auto colons = std::count(endpoint.begin(), endpoint.end(), ':');
        const auto cut = colons > 1 ? endpoint.rfind('.') : endpoint.rfind(':');
        hostText = cut == std::string_view::npos ? endpoint : endpoint.substr(0, cut);
    }
    hostText = hostText.substr(0, hostText.find('%'));
    if (hostText.empty()) {
        return std::nullopt;
    }
    return std::string(hostText);
}

std::optional<std::int64_t> port(std::string_view endpoint) {
    const auto trimmed = ToolText::trimWhiteSpace(endpoint);
    // The last ":" or "." ends the host in either style, so "[::1]:53" and "::1.53" both give 53.
    // A non-numeric tail such as "*" gives absent.
    const auto cut = trimmed.find_last_of(":.");
    if (cut == std::string_view::npos) {
        return std::nullopt;
    }
    return ToolText::parseInt64(trimmed.substr(cut + 1));
}

bool isPrivate(std::string_view host) {
    if (const auto address = IPv4::parse(host)) {
        return address->isPrivateOrLocal();
    }
    const auto lower = lowercased(host);
    // Matching is done on the lower-cased text, so "FE80::1" counts as link-local.
    if (lower == "::1" || lower == "::" || lower.starts_with("fe80") || lower.starts_with("ff") ||
        lower.starts_with("fc") || lower.starts_with("fd")) {
        return true;
    }
    return lower.ends_with(".local");
}

}  // namespace tollward::LANClassifier

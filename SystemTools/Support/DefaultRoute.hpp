#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tollward::tools {

// The route the system sends traffic on when no other route matches.
struct DefaultRoute {
    std::string interface;
    std::string gateway;  // empty for a route straight onto the link
    bool isIPv6 = false;

    // The usable default route of lowest metric in the text of /proc/net/route, or nothing.
    [[nodiscard]] static std::optional<DefaultRoute> parseIPv4(std::string_view routeTable);
    // The same for the text of /proc/net/ipv6_route (rejecting routes left out).
    [[nodiscard]] static std::optional<DefaultRoute> parseIPv6(std::string_view routeTable);

    // The IPv4 default route, else the IPv6 one, else nothing.
    [[nodiscard]] static std::optional<DefaultRoute> current();
};

}  // namespace tollward::tools

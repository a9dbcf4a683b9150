// route -n get default: the default route, from /proc/net/route (else /proc/net/ipv6_route).

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/DefaultRoute.hpp"
#include "SystemTools/Support/ToolText.hpp"

using namespace tollward::tools;

int main(int argc, char** argv) {
    if (!Arguments::are(Arguments::of(argc, argv), {"-n", "get", "default"})) {
        return Arguments::usage("route -n get default");
    }
    const auto route = DefaultRoute::current();
    if (!route) {
        // No default route in either table gives this failure.
        return Arguments::fail("route: writing to routing socket: not in table");
    }
    // Destination and mask are always printed as "default".
    std::string output =
        "   route to: default\n"
        "destination: default\n"
        "       mask: default\n";
    // A route with no gateway, one bound straight to an interface, prints no gateway line.
    if (!route->gateway.empty()) {
        output += "    gateway: " + route->gateway + "\n";
    }
    output += "  interface: " + ToolText::printable(route->interface) + "\n";
    // The GATEWAY flag follows the same test, so the flags always agree with whether a gateway
    // line was printed.
    output +=
        route->gateway.empty() ? "      flags: <UP,DONE>\n" : "      flags: <UP,GATEWAY,DONE>\n";
    return Arguments::print(output);
}

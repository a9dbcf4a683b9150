/*
 * Decides whether the default route is metered from the text of `route -n get default` and, only
 * when the gateway does not settle it, one interface description fetched through a lazily called
 * function. `evaluate` checks in a fixed order: no interface means offline, a hotspot gateway
 * prefix means metered, a flag word in the description means metered, then an undecided
 * description falls back to a matching `lastRoute`, and otherwise the route is not metered.
 * `current` runs the tools and falls back to `lastKnown` when the route lookup itself fails.
 */
#include "TollwardCore/Sampling/MeteredNetwork.hpp"

#include <array>

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::MeteredNetwork {

namespace {

// The time-out passed to every tool run here, the route lookup and the interface description
// alike.
constexpr double toolTimeout = 4.0;

// Matched as substrings anywhere in the description, so the word can sit inside a longer line; the
// first word found names the verdict.
constexpr std::array<std::string_view, 3> flagWords = {"constrained", "expensive", "cellular"};
// What the interface description says when the system's network service did not answer whether
// the connection is metered.
constexpr std::string_view noAnswer = "metered: unknown";

struct Route {
    std::string interface;
    std::string gateway;
};

Route parseRoute(std::string_view routeOutput) {
    Route route;
    // A later line with the same key replaces an earlier value, and a key that never appears
    // leaves its field empty.
    for (const std::string_view line : ToolText::splitDroppingEmpty(routeOutput, '\n')) {
        if (const auto interface = ToolText::valueAfter(line, "interface:")) {
            route.interface = *interface;
        } else if (const auto gateway = ToolText::valueAfter(line, "gateway:")) {
            route.gateway = *gateway;
        }
    }
    return route;
}

// A description that is empty (the tool failed) or says the network service did not answer
// cannot tell a connection that is not flagged.
bool judges(std::string_view description) {
    return !description.empty() && description.find(noAnswer) == std::string_view::npos;
}

}  // namespace

const std::vector<std::string>& defaultHotspotGateways() {
    static const std::vector<std::string> gateways = {"172.20.10."};
    return gateways;
}

MeteredStatus evaluate(std::string_view routeOutput,
                       const std::function<std::string()>& ifconfigOutput,
                       const std::vector<std::string>& hotspotGateways,
                       const std::optional<MeteredStatus>& lastRoute) {
    const Route route = parseRoute(routeOutput);
    if (route.interface.empty()) {
        return {false, "", "", "No default route — offline"};
    }
    for (const auto& prefix : hotspotGateways) {
        if (route.gateway.starts_with(prefix)) {
            return {true, route.interface, route.gateway,
                    route.interface + " · gateway " + route.gateway + " (hotspot range)"};
        }
    }
    // Reached at most once per call, and only after the offline and hotspot checks have passed.
    const std::string description = ifconfigOutput();
    for (const std::string_view word : flagWords) {
        if (description.find(word) != std::string::npos) {
            return {true, route.interface, route.gateway,
                    route.interface + " · flagged " + std::string(word)};
        }
    }
    // Reuse needs both interface and gateway to match, so a new gateway on the same interface is
    // judged afresh as not metered.
    if (!judges(description) && lastRoute && lastRoute->interface == route.interface &&
        lastRoute->gateway == route.gateway) {
        return *lastRoute;
    }
    // The "?" appears only in the detail text; the returned gateway stays empty.
    const std::string gateway = route.gateway.empty() ? "?" : route.gateway;
    return {false, route.interface, route.gateway,
            route.interface + " · gateway " + gateway + " · not metered"};
}

MeteredStatus current(CommandRunner& runner, const std::vector<std::string>& hotspotGateways,
                      const SystemToolPaths& tools, const std::optional<MeteredStatus>& lastKnown,
                      const std::optional<MeteredStatus>& lastRoute) {
    const auto routeOutput = runner.run(tools.route, {"-n", "get", "default"}, toolTimeout);
    if (!routeOutput) {
        // A failed lookup never reaches `evaluate`, so `lastRoute` plays no part on this path.
        return lastKnown.value_or(
            MeteredStatus{true, "", "", "Route lookup failed — assuming metered"});
    }
    const std::string interface = parseRoute(*routeOutput).interface;
    const auto describeInterface = [&]() -> std::string {
        // A guard only: `evaluate` returns offline before calling this when the interface is
        // empty.
        if (interface.empty()) {
            return "";
        }
        return runner.run(tools.ifconfig, {interface}, toolTimeout).value_or("");
    };
    return evaluate(*routeOutput, describeInterface, hotspotGateways, lastRoute);
}

}  // namespace tollward::MeteredNetwork

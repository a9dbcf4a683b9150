#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/MeteredStatus.hpp"

// Is the default route a metered network? A gateway in a phone-hotspot range, or an interface
// the system flags as constrained, expensive or cellular, makes it one.
namespace tollward::MeteredNetwork {

// The address prefixes of phone-hotspot gateways; also the prefixes of the idle-tether scan.
[[nodiscard]] const std::vector<std::string>& defaultHotspotGateways();

// The verdict on the text of `route -n get default`. The interface description is asked for
// at most once, and only when the gateway alone does not decide. A description that flags
// nothing but is empty (its tool failed) or says that the network service did not answer is no
// verdict: the route keeps `lastRoute`, the verdict of the last lookup that found a route, where
// that was on the same interface and gateway; any other route counts as not flagged.
[[nodiscard]] MeteredStatus evaluate(std::string_view routeOutput,
                                     const std::function<std::string()>& ifconfigOutput,
                                     const std::vector<std::string>& hotspotGateways,
                                     const std::optional<MeteredStatus>& lastRoute = std::nullopt);

// Reads the default route and, when needed, its interface's flags with the `tools` through
// `runner`. A route lookup that fails tells nothing about the route, so it gives `lastKnown`,
// the verdict of the previous lookup; without one it counts as metered, so that watching goes
// on rather than stops. A flag probe that fails keeps `lastRoute` as `evaluate` does: a route
// that drops and returns is still the route that was judged.
[[nodiscard]] MeteredStatus current(CommandRunner& runner,
                                    const std::vector<std::string>& hotspotGateways,
                                    const SystemToolPaths& tools = SystemToolPaths::current(),
                                    const std::optional<MeteredStatus>& lastKnown = std::nullopt,
                                    const std::optional<MeteredStatus>& lastRoute = std::nullopt);

}  // namespace tollward::MeteredNetwork

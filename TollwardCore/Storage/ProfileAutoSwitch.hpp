#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Storage/PlanProfile.hpp"

// When the route becomes metered, on another interface or on the same one, the plan profile the
// user last chose on that interface becomes active again.
namespace tollward::ProfileAutoSwitch {

// The id of the profile to activate, or absent: on a route that is not metered, without a
// remembered profile for the interface, when it is already active or when it no longer exists.
// `memory` maps interface names to profile ids.
[[nodiscard]] std::optional<std::string> decide(const std::string& newInterface, bool isMetered,
                                                const std::map<std::string, std::string>& memory,
                                                const std::string& activeID,
                                                const std::vector<PlanProfile>& profiles);

}  // namespace tollward::ProfileAutoSwitch

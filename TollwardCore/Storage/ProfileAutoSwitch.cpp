/*
 * Returns the profile remembered for the new interface, but only when the route is metered, that
 * id differs from the active one and a profile with exactly that id text is still in the list.
 */
#include "TollwardCore/Storage/ProfileAutoSwitch.hpp"

#include <algorithm>

namespace tollward::ProfileAutoSwitch {

std::optional<std::string> decide(const std::string& newInterface, bool isMetered,
                                  const std::map<std::string, std::string>& memory,
                                  const std::string& activeID,
                                  const std::vector<PlanProfile>& profiles) {
    if (!isMetered) {
        return std::nullopt;
    }
    const auto remembered = memory.find(newInterface);
    if (remembered == memory.end() || remembered->second == activeID) {
        return std::nullopt;
    }
    const bool exists = std::any_of(profiles.begin(), profiles.end(), [&](const PlanProfile& p) {
        return p.id == remembered->second;
    });
    if (!exists) {
        return std::nullopt;
    }
    return remembered->second;
}

}  // namespace tollward::ProfileAutoSwitch

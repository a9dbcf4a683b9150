#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"

// Warnings the rules tab shows about risky combinations of rules and settings.
namespace tollward::RuleRiskNotice {

// The warning shown when automatic steps would force-quit apps: the action is kill and an
// enabled rule steps in automatically. Absent otherwise.
[[nodiscard]] std::optional<std::string> forceQuitWarning(const std::vector<TollwardRule>& rules,
                                                          EnforcementAction action);

}  // namespace tollward::RuleRiskNotice

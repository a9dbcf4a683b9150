/*
 * Builds the rules tab's warning for the one risky pairing it checks: the kill action together
 * with an enabled rule at the enforce level.
 */
#include "TollwardCore/Enforcement/RuleRiskNotice.hpp"

#include <algorithm>

namespace tollward::RuleRiskNotice {

std::optional<std::string> forceQuitWarning(const std::vector<TollwardRule>& rules,
                                            EnforcementAction action) {
    const bool stepsIn = std::any_of(rules.begin(), rules.end(), [](const TollwardRule& rule) {
        return rule.enabled && rule.level == ActionLevel::enforce;
    });
    // Either condition alone yields no warning, e.g. kill with only disabled enforce rules.
    if (action != EnforcementAction::kill || !stepsIn) {
        return std::nullopt;
    }
    return "A rule is set to step in automatically, so an app that crosses it is force-quit with "
           "no chance to save. Pause freezes it instead, and it picks up where it left off.";
}

}  // namespace tollward::RuleRiskNotice

/*
 * Builds breach responses through three named factories, and decide picks one of them by checks
 * that run in a fixed order.
 */
#include "TollwardCore/Enforcement/BreachResponse.hpp"

#include <utility>

namespace tollward {

BreachResponse::BreachResponse(Kind kind, std::string reason)
    : kind_(kind), reason_(std::move(reason)) {}

BreachResponse BreachResponse::recordSilently(std::string reason) {
    return {Kind::recordSilently, std::move(reason)};
}

BreachResponse BreachResponse::enforce() {
    return {Kind::enforce, {}};
}

BreachResponse BreachResponse::notifyUser() {
    return {Kind::notifyUser, {}};
}

BreachResponse BreachResponse::decide(ActionLevel level, EnforcementAction action,
                                      bool hasEnforceableTargets,
                                      const std::optional<std::string>& protectedReason) {
    // Enforcing takes precedence, even when a protection reason is also given.
    if (level == ActionLevel::enforce && action != EnforcementAction::warn &&
        hasEnforceableTargets) {
        return enforce();
    }
    // A protection reason matters only when no target is enforceable. When there are targets but
    // the level is not enforce, or the action is warn, the user is told instead.
    if (!hasEnforceableTargets && protectedReason) {
        return recordSilently(*protectedReason);
    }
    return notifyUser();
}

}  // namespace tollward

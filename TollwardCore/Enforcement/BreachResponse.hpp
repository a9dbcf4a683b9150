#pragma once

#include <optional>
#include <string>

#include "TollwardCore/Storage/ActionLevel.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"

namespace tollward {

// What the program does with one breach: only record it because every process is protected,
// step in, or tell the user.
class BreachResponse {
public:
    enum class Kind { recordSilently, enforce, notifyUser };

    [[nodiscard]] static BreachResponse recordSilently(std::string reason);
    [[nodiscard]] static BreachResponse enforce();
    [[nodiscard]] static BreachResponse notifyUser();

    // Enforce when the level is enforce, the action is not warn and some process may be
    // touched; else record silently when nothing may be touched for a known reason; else tell
    // the user.
    [[nodiscard]] static BreachResponse decide(ActionLevel level, EnforcementAction action,
                                               bool hasEnforceableTargets,
                                               const std::optional<std::string>& protectedReason);

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // The protection reason of `recordSilently`; empty for the other kinds.
    [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
    [[nodiscard]] bool notifiesUser() const noexcept { return kind_ == Kind::notifyUser; }
    [[nodiscard]] bool countsAsTrigger() const noexcept { return true; }

    bool operator==(const BreachResponse&) const = default;

private:
    BreachResponse(Kind kind, std::string reason);

    Kind kind_;
    std::string reason_;
};

}  // namespace tollward

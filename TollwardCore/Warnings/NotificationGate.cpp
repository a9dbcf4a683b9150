/*
 * Downgrades an enforce level to ask while the capability says no warning can be posted, and
 * passes every other level through.
 */
#include "TollwardCore/Warnings/NotificationGate.hpp"

namespace tollward {

ActionLevel NotificationGate::effectiveLevel(ActionLevel level,
                                             const NotificationCapability& capability) noexcept {
    if (level == ActionLevel::enforce && !capability.canNotify()) {
        return ActionLevel::ask;
    }
    return level;
}

}  // namespace tollward

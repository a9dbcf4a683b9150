/*
 * Decides whether an alert is still recent enough to take over the menu-bar title.
 */
#include "TollwardCore/Warnings/AlertBadge.hpp"

namespace tollward::MenuPresentation {

bool AlertBadge::isActive(Date now) const noexcept {
    return now.secondsSince(firedAt) < takeoverSeconds;
}

}  // namespace tollward::MenuPresentation

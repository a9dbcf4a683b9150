/*
 * Tells the menu-bar panel's window apart from other windows by its class name or its window
 * level.
 */
#include "TollwardCore/Warnings/MenuBarPanelIdentity.hpp"

namespace tollward::MenuBarPanelIdentity {

bool isMenuBarPanel(std::string_view className, int level) noexcept {
    return className.find(classNameMarker) != std::string_view::npos || level == popUpMenuLevel;
}

}  // namespace tollward::MenuBarPanelIdentity

#pragma once

#include <string_view>

// Recognises the window of the menu-bar panel, so that it can be closed before a settings or
// onboarding window comes to the front.
namespace tollward::MenuBarPanelIdentity {

inline constexpr std::string_view classNameMarker = "MenuBarExtraWindow";
// The window level of pop-up menus.
inline constexpr int popUpMenuLevel = 101;

// True when the class name contains the marker (case-sensitive) or the level is the pop-up
// menu level.
[[nodiscard]] bool isMenuBarPanel(std::string_view className, int level) noexcept;

}  // namespace tollward::MenuBarPanelIdentity

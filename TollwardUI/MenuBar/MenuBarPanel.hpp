#pragma once

class QWidget;

// Closes the menu-bar panel before another window of the program comes forward. The panel is
// known by Qt's own identity for it: a class name holding the panel marker, or the pop-up
// window type, which stands for the pop-up menu level.
namespace tollward::MenuBarPanel {

// Closes every visible top-level window that is the panel, in the application's order, and
// returns how many it closed. Main thread only.
int dismiss();

// The window level the identity check compares: the pop-up menu level for a pop-up window,
// else the ordinary level 0.
[[nodiscard]] int windowLevel(const QWidget& window) noexcept;

}  // namespace tollward::MenuBarPanel

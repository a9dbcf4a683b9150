#pragma once

class QWidget;

// What the windows' openers share: centring a new window on its screen, bringing a window to
// the front and showing where its keyboard focus is.
namespace tollward::WindowPresentation {

// Centres the window, frame included, in the primary screen's free area.
void centre(QWidget* window);
// Shows the window, raised and active.
void bringForward(QWidget* window);
// Has the shown window draw the focus frame wherever the keyboard focus is. Qt draws it only
// after a key has moved the focus, and forgets that when a window is shown: a key would change
// a control that does not look focused. Call from the window's showEvent.
void showKeyboardFocus(QWidget& window);

}  // namespace tollward::WindowPresentation

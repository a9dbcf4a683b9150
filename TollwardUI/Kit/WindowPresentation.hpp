#pragma once

class QWidget;

// What the windows' openers share: centring a new window on its screen and bringing a window
// to the front.
namespace tollward::WindowPresentation {

void centre(QWidget* window);
// Shows the window, raised and active.
void bringForward(QWidget* window);

}  // namespace tollward::WindowPresentation

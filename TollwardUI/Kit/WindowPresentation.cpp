#include "TollwardUI/Kit/WindowPresentation.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "TollwardUI/Kit/ScreenPlacement.hpp"
#include "TollwardUI/Kit/WindowFrame.hpp"

namespace tollward::WindowPresentation {

void centre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame counts: the window manager adds it around the window, where a taskbar may be.
    const QSize outline = window->size().grownBy(WindowFrame::margins(*window));
    window->move(ScreenPlacement::centred(outline, screen->availableGeometry()).topLeft());
}

void bringForward(QWidget* window) {
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void showKeyboardFocus(QWidget& window) {
    window.setAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace tollward::WindowPresentation

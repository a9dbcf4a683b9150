#include "TollwardUI/Kit/WindowPresentation.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tollward::WindowPresentation {

void centre(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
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

#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tollward::testing {

// The middle of the widget, in the coordinates of the window it is in.
inline QPoint centreIn(const QWidget& window, const QWidget& widget) {
    return widget.mapTo(&window, widget.rect().center());
}

// A person's click at the point of the shown window, through the window system: the pointer
// comes there and presses, the event loop turns while the button is down, and the button is let
// go at the same place on the screen, whatever moved under it meanwhile.
inline void clickHeld(QWidget& window, QPoint at) {
    QTest::mouseMove(window.windowHandle(), at);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
}

}  // namespace tollward::testing

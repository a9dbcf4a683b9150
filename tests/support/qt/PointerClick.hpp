#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <vector>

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

// A person's quick clicks, one at each point of the shown window in turn, `gap` milliseconds
// apart, through the window system: each goes to the window under its point by then (an earlier
// click may have closed one), and the event loop turns between them as under a person's hand.
// Within the desktop's double-click interval, the second click makes a double click.
inline void clickInTurn(QWidget& window, const std::vector<QPoint>& points, int gap = 120) {
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Far from any click before, so that these alone make a double click.
    QTest::lastMouseTimestamp += interval;
    for (const QPoint at : points) {
        const QPoint global = window.mapToGlobal(at);
        QWindow* under = QGuiApplication::topLevelAt(global);
        ASSERT_NE(under, nullptr) << "no window under " << global.x() << "," << global.y();
        const QPoint local = under->mapFromGlobal(global);
        qt_handleMouseEvent(under, local, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, {}, QTest::lastMouseTimestamp);
        qt_handleMouseEvent(under, local, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, {}, QTest::lastMouseTimestamp + 1);
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QTest::lastMouseTimestamp += gap;
    }
    QTest::lastMouseTimestamp += interval;
}

// A person's double click at the point of the shown window: two clicks 120 ms apart.
inline void doubleClick(QWidget& window, QPoint at) {
    clickInTurn(window, {at, at});
}

}  // namespace tollward::testing

#pragma once

#include <QtTest/qtestspontaneevent.h>
#include <QCoreApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>

namespace tollward::testing {

// Turns the mouse wheel by `notches` over the point of the shown window, towards the end
// (negative: the start), as the window system does: each notch goes to the deepest widget under
// the point and comes from outside, so Qt gives focus as it would and passes what a widget
// ignores on to its parents.
inline void turnWheel(QWidget& window, QPoint at, int notches) {
    const QPoint notch(0, notches > 0 ? -120 : 120);
    for (int turned = 0; turned < std::abs(notches); ++turned) {
        QWidget* under = window.childAt(at);
        QWidget* receiver = under != nullptr ? under : &window;
        QWheelEvent event(receiver->mapFrom(&window, QPointF(at)), window.mapToGlobal(QPointF(at)),
                          {}, notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        // As Qt Test does: sendEvent would clear the mark, and no parent would see the event.
        QCoreApplication::instance()->notify(receiver, &event);
    }
}

}  // namespace tollward::testing

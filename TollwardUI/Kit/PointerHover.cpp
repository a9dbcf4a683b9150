#include "TollwardUI/Kit/PointerHover.hpp"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tollward::PointerHover {

namespace {

// Tells the widget that the pointer came onto it or left it, as Qt does as the pointer moves.
void cross(QWidget& widget, bool entered, QPointF global) {
    const QPointF local = widget.mapFromGlobal(global);
    if (entered) {
        QEnterEvent came(local, widget.window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(&widget, &came);
    } else {
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &left);
    }
    if (widget.testAttribute(Qt::WA_Hover)) {
        const QPointF away(-1, -1);
        QHoverEvent hover(entered ? QEvent::HoverEnter : QEvent::HoverLeave, entered ? local : away,
                          global, entered ? away : local);
        QCoreApplication::sendEvent(&widget, &hover);
    }
}

}  // namespace

void refresh(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible() ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QPoint global = QCursor::pos();
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    if (QRectF(QPointF(), handle->size()).contains(local)) {
        // The window hands a move on to the widget under the pointer, sending the enter and
        // leave events on the way.
        QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
    }
    // That move only leaves what Qt last took to be under the pointer: the rest of the window
    // is brought in line with where the pointer is.
    const QWidget* under = QApplication::widgetAt(global);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool onIt = widget == under || widget->isAncestorOf(under);
        if (widget->underMouse() != onIt) {
            cross(*widget, onIt, QPointF(global));
        }
    }
}

}  // namespace tollward::PointerHover

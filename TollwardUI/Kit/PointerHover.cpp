#include "TollwardUI/Kit/PointerHover.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tollward::PointerHover {

void refresh(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (handle == nullptr || !window.isVisible() ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QPoint global = QCursor::pos();
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    if (!QRectF(QPointF(), handle->size()).contains(local)) {
        return;
    }
    // The window hands a move on to the widget under the pointer, sending the enter and leave
    // events on the way.
    QMouseEvent move(QEvent::MouseMove, local, local, QPointF(global), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
}

}  // namespace tollward::PointerHover

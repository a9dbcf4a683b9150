/*
 * Filters mouse events on the rows' widget and on each watched row. A press there starts a hold,
 * which adds an application-wide filter so that the final release is seen wherever it lands. When
 * no button is left down, `ended` is emitted, carrying whether holdBack was called. Hiding the
 * rows ends the hold with no refill owed.
 */
#include "TollwardUI/Kit/PressHold.hpp"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <utility>

namespace tollward {

// Parented to the rows, so it is deleted with them.
PressHold::PressHold(QWidget& rows) : QObject(&rows), rows_(rows) {
    rows.installEventFilter(this);
}

void PressHold::watch(QWidget& row) {
    row.installEventFilter(this);
    // Only the children that exist now are watched; widgets added to the row later are not.
    for (QWidget* part : row.findChildren<QWidget*>()) {
        part->installEventFilter(this);
    }
}

bool PressHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The application-wide filter also sees presses elsewhere; only presses on the rows or
            // their descendants start a hold.
            if (watched == &rows_ ||
                (watched->isWidgetType() && rows_.isAncestorOf(static_cast<QWidget*>(watched)))) {
                hold();
            }
            break;
        case QEvent::MouseButtonRelease:
            // buttons() is the state after the release: with the left button held, pressing and
            // releasing the right keeps the hold.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
                // The hold-back is read and cleared together, so the next hold starts owing
                // nothing.
                end(std::exchange(heldBack_, false));
            }
            break;
        case QEvent::Hide:
            if (watched == &rows_) {
                // The rows are hidden, so the hold-back is dropped here.
                heldBack_ = false;
                end(false);
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void PressHold::hold() {
    // The filter is added only when the hold begins, never twice for one hold.
    if (!std::exchange(held_, true)) {
        // The last button may be let go off the rows, where no row hears of it.
        QCoreApplication::instance()->installEventFilter(this);
    }
}

void PressHold::end(bool refillDue) {
    // Removing a filter that was never installed does nothing in Qt.
    QCoreApplication::instance()->removeEventFilter(this);
    held_ = false;
    Q_EMIT ended(refillDue);
}

}  // namespace tollward

#include "TollwardUI/Kit/DoubleClickGuard.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <cmath>

namespace tollward {

DoubleClickGuard::DoubleClickGuard() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool DoubleClickGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    // The window hears of a press before the widget it goes to: what the press of a burst
    // would do is stopped there, in time for every widget and window.
    if (watched->isWindowType()) {
        return filterWindowEvent(mouse);
    }
    const auto* button = qobject_cast<const QAbstractButton*>(watched);
    if (type != QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton &&
        button != nullptr && button->isEnabled()) {
        burst_ = Press{mouse.button(), mouse.timestamp(), mouse.globalPosition()};
    }
    return false;
}

bool DoubleClickGuard::filterWindowEvent(const QMouseEvent& event) {
    if (event.type() == QEvent::MouseButtonRelease) {
        if (dropRelease_ && burst_ && event.button() == burst_->button) {
            dropRelease_ = false;
            return true;
        }
        return false;
    }
    if (continuesBurst(event)) {
        // Qt gives the second press as a press and then a double click: both go. A third
        // quick press goes as well.
        burst_->timestamp = event.timestamp();
        dropRelease_ = true;
        return true;
    }
    if (event.type() == QEvent::MouseButtonPress) {
        // Later or elsewhere: a new click, which begins a burst only if it reaches a button.
        burst_.reset();
        dropRelease_ = false;
    }
    return false;
}

bool DoubleClickGuard::continuesBurst(const QMouseEvent& press) const {
    if (!burst_ || press.button() != burst_->button || press.timestamp() < burst_->timestamp) {
        return false;
    }
    const QStyleHints& hints = *QGuiApplication::styleHints();
    const auto interval = static_cast<quint64>(hints.mouseDoubleClickInterval());
    const QPointF moved = press.globalPosition() - burst_->global;
    const auto distance = static_cast<qreal>(hints.mouseDoubleClickDistance());
    return press.timestamp() - burst_->timestamp < interval && std::abs(moved.x()) <= distance &&
           std::abs(moved.y()) <= distance;
}

}  // namespace tollward

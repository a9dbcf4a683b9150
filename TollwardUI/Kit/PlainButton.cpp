/*
 * A button whose size is its layout's size and which paints only a hover or press tint and a focus
 * frame. Its widget children are drawn by themselves. Each widget child is made transparent to the
 * mouse as it is added, so presses and hovers over it reach the button.
 */
#include "TollwardUI/Kit/PlainButton.hpp"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace tollward {

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

QSize PlainButton::sizeHint() const {
    // With no layout the hint is an invalid QSize, which layouts treat as having no preference.
    return layout() != nullptr ? layout()->sizeHint() : QSize();
}

QSize PlainButton::minimumSizeHint() const {
    return layout() != nullptr ? layout()->minimumSize() : QSize();
}

void PlainButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    if (underMouse() || isDown()) {
        QColor tint = palette().color(QPalette::WindowText);
        // The tint is 12% of the text colour while pressed and 6% while only hovered.
        tint.setAlphaF(isDown() ? 0.12F : 0.06F);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // The tint covers the whole button, blank space included, with 4-point rounded corners.
        painter.drawRoundedRect(rect(), 4, 4);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void PlainButton::childEvent(QChildEvent* event) {
    QAbstractButton::childEvent(event);
    // Only direct widget children are reached here, as each is added.
    if (event->added() && event->child()->isWidgetType()) {
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

}  // namespace tollward

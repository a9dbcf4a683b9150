/*
 * Paints a button as bare text, leaving a 2-point margin on every side for the focus frame. The
 * size hint and the painting share that margin. The colour is chosen on each paint from the
 * secondary flag, then lightened while the button is pressed.
 */
#include "TollwardUI/Kit/LinkButton.hpp"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <cmath>

#include "TollwardUI/Kit/Labels.hpp"

namespace tollward {

namespace {

constexpr int focusMargin = 2;

}  // namespace

LinkButton::LinkButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // A fixed policy keeps the button at its hint size inside any layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLinkText(text);
}

void LinkButton::setSecondary(bool secondary) {
    secondary_ = secondary;
    update();
}

void LinkButton::setLinkText(const QString& text) {
    setText(text);
    setAccessibleName(text);
    // Tells the layout the size hint changed with the text.
    updateGeometry();
}

QSize LinkButton::sizeHint() const {
    // Rounded up, so that the text is never clipped for a fraction of a pixel.
    const QFontMetricsF metrics(font());
    // An advance of 57.3 rounds up to 58, and the margins make the width 62.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2 * focusMargin,
            static_cast<int>(std::ceil(metrics.height())) + 2 * focusMargin};
}

QSize LinkButton::minimumSizeHint() const {
    // Equal to the hint, so a layout never squeezes the text.
    return sizeHint();
}

QColor LinkButton::textColour() const {
    return Labels::textColour(secondary_ ? Labels::tone(Style::Hierarchy::secondary, palette())
                                         : palette().color(QPalette::Link),
                              palette());
}

void LinkButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QFont shown = font();
    // The underline shows only while the pointer is over the button and it is enabled.
    shown.setUnderline(underMouse() && isEnabled());
    painter.setFont(shown);
    QColor colour = textColour();
    if (isDown()) {
        // Pressed, an opaque colour is drawn at 65% opacity.
        colour.setAlphaF(colour.alphaF() * 0.65F);
    }
    painter.setPen(colour);
    // The text stays inside the margin, which is left free for the focus frame.
    const QRect inner = rect().adjusted(focusMargin, focusMargin, -focusMargin, -focusMargin);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The frame spans the whole rect, so it falls in the margin around the text.
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

}  // namespace tollward

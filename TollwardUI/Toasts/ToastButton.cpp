/*
 * Draws a toast's answer button as a rounded rectangle filled by its ToastButtonStyle, with the
 * label centred and elided to fit. The font is the caption style, bold or normal by the style's
 * weight. `face` composites the style's fill over the window colour so that `textColour` can
 * choose a shade that reads on what the user actually sees. The size hints let a layout shrink the
 * button down to about three ellipsis widths, and `paintEvent` elides the text into whatever width
 * remains.
 */
#include "TollwardUI/Toasts/ToastButton.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/Style.hpp"

namespace tollward {

ToastButton::ToastButton(const QString& text, ToastButtonStyle look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The font is set here, so both size hints and `paintEvent` measure with the caption font at
    // this button's weight.
    QFont caption = Style::font(Style::TextStyle::caption, font());
    caption.setWeight(look_.weight());
    setFont(caption);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToastButton::sizeHint() const {
    // Rounded up, so that the text is never elided for a fraction of a pixel.
    const QFontMetricsF metrics(font());
    // For example, a text advance of 57.3 and a line height of 15.2 round up to 58 + 20 = 78 wide
    // and 16 + 10 = 26 high.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) +
                2 * ToastButtonStyle::horizontalPadding,
            static_cast<int>(std::ceil(metrics.height())) + 2 * ToastButtonStyle::verticalPadding};
}

QSize ToastButton::minimumSizeHint() const {
    // A row that does not fit shortens its labels rather than widening the card.
    const QFontMetrics metrics(font());
    // Three ellipsis characters plus padding is the narrowest width a layout may give. Below the
    // preferred width, `paintEvent` elides the label.
    return {metrics.horizontalAdvance(QChar(0x2026)) * 3 + 2 * ToastButtonStyle::horizontalPadding,
            sizeHint().height()};
}

// The fill can be translucent, so its visible colour depends on the window colour beneath it.
QColor ToastButton::face() const {
    return Contrast::over(look_.fill(palette().color(QPalette::Highlight)),
                          palette().color(QPalette::Window));
}

QColor ToastButton::textColour() const {
    return look_.textColour(palette().color(QPalette::WindowText), face());
}

void ToastButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity is set before any drawing, so a pressed button fades both its fill and its text.
    if (isDown()) {
        painter.setOpacity(ToastButtonStyle::pressedOpacity);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), ToastButtonStyle::cornerRadius,
                         ToastButtonStyle::cornerRadius);
    painter.fillPath(shape, look_.fill(palette().color(QPalette::Highlight)));
    painter.setPen(textColour());
    const QRect inner = rect().adjusted(ToastButtonStyle::horizontalPadding, 0,
                                        -ToastButtonStyle::horizontalPadding, 0);
    // The inner rect drops the horizontal padding, so a 100-pixel-wide button gives the text 80
    // pixels before it is elided on the right.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace tollward

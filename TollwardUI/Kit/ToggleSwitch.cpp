/*
 * Draws the switch from fixed dimensions. The track sits inside a focus margin on each side,
 * sizeHint reports exactly that box, and paintEvent places the knob according to the checked
 * state.
 */
#include "TollwardUI/Kit/ToggleSwitch.hpp"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "TollwardUI/Kit/Style.hpp"

namespace tollward {

namespace {

constexpr int trackWidth = 32;
constexpr int trackHeight = 18;
constexpr int knobMargin = 2;
constexpr int focusMargin = 2;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    return {trackWidth + 2 * focusMargin, trackHeight + 2 * focusMargin};
}

void ToggleSwitch::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred vertically, so the track stays in the middle of a widget taller than the hint.
    const QRectF track(focusMargin, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.22F);
    QColor fill = isChecked() ? Style::colour(Style::Colour::green) : off;
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5F);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    const qreal knob = trackHeight - 2 * knobMargin;
    // The knob is 14 across, 2 in from either end. Example: with the track from x 2 to 34, the
    // knob sits at 4 when off and at 18 when on.
    const qreal x = isChecked() ? track.right() - knobMargin - knob : track.left() + knobMargin;
    painter.setBrush(isDown() ? QColor(0xe6, 0xe6, 0xe6) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + knobMargin, knob, knob));

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The style draws the focus from the widget's full rect; the focus margin leaves room for
        // it around the track.
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

}  // namespace tollward

/*
 * Scales drawn lengths by how much taller a font's lines are than the same font's lines at the
 * reference point size. It then fixes controls at that scaled length unless their own minimum is
 * larger.
 */
#include "TollwardUI/Kit/WindowSizing.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tollward::WindowSizing {

qreal fontScale(const QFont& font) {
    QFont reference = font;
    reference.setPointSizeF(referencePointSize);
    const qreal referenceHeight = QFontMetricsF(reference).height();
    // A font whose metrics give no height would divide by zero, so it counts as unscaled.
    if (referenceHeight <= 0) {
        return 1.0;
    }
    return std::max(1.0, QFontMetricsF(font).height() / referenceHeight);
}

int scaled(int drawn, const QFont& font) {
    // 101 at a scale of 1.2 is 121.2, rounded up to 122.
    return static_cast<int>(std::ceil(drawn * fontScale(font)));
}

QSize scaled(QSize drawn, const QFont& font) {
    return {scaled(drawn.width(), font), scaled(drawn.height(), font)};
}

void fixWidth(QWidget& control, int drawn) {
    // The control's minimumSizeHint wins where it is wider than the scaled drawn width.
    control.setFixedWidth(
        std::max(scaled(drawn, QApplication::font()), control.minimumSizeHint().width()));
}

void fixHeight(QWidget& control, int drawn) {
    control.setFixedHeight(
        std::max(scaled(drawn, QApplication::font()), control.minimumSizeHint().height()));
}

}  // namespace tollward::WindowSizing

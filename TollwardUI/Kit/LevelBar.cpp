/*
 * Shows a fraction as an integer value out of 1000 on a QProgressBar with no text. Its colours
 * come from a style sheet that is rebuilt only when the tint changes.
 */
#include "TollwardUI/Kit/LevelBar.hpp"

#include <algorithm>
#include <cmath>

namespace tollward {

namespace {

// Per-mille resolution: fraction() reads the value back, so 0.1234 comes back as 0.123.
constexpr int steps = 1000;
constexpr int barHeight = 6;

}  // namespace

LevelBar::LevelBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, steps);
    setTextVisible(false);
    setFixedHeight(barHeight);
}

void LevelBar::setLevel(double fraction, const QColor& tint) {
    // std::clamp leaves NaN as it is, so NaN is mapped to 0 first; 1.7 becomes 1000 and -0.2
    // becomes 0.
    const double share = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    setValue(static_cast<int>(std::lround(share * steps)));
    // The value is always set, but the style sheet is rebuilt only for a new tint.
    if (tint == tint_) {
        return;
    }
    tint_ = tint;
    QColor track = palette().color(QPalette::WindowText);
    // The track is the window text at 12% opacity.
    track.setAlphaF(0.12F);
    setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 3px; background: %2; }")
            .arg(track.name(QColor::HexArgb), tint.name(QColor::HexArgb)));
}

double LevelBar::fraction() const noexcept {
    return static_cast<double>(value()) / steps;
}

}  // namespace tollward

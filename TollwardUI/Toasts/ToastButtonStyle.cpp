#include "TollwardUI/Toasts/ToastButtonStyle.hpp"

#include "TollwardUI/Kit/Style.hpp"

namespace tollward {

namespace {

QColor withOpacity(QColor colour, float opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

}  // namespace

QColor ToastButtonStyle::fill(const QColor& accent) const {
    if (isDestructive) {
        return withOpacity(Style::colour(Style::Colour::red), 0.15F);
    }
    if (isPrimary) {
        return withOpacity(accent, 1.0F);
    }
    return withOpacity(QColor(128, 128, 128), 0.18F);
}

QColor ToastButtonStyle::textColour(const QColor& primaryText) const {
    if (isDestructive) {
        return Style::colour(Style::Colour::red);
    }
    return isPrimary ? QColor(Qt::white) : primaryText;
}

QFont::Weight ToastButtonStyle::weight() const noexcept {
    return isPrimary ? QFont::DemiBold : QFont::Normal;
}

}  // namespace tollward

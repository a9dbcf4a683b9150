/*
 * Chooses a toast button's fill, text colour and weight from its two flags. The destructive flag
 * is checked first, so a destructive answer keeps its red look even when it is also primary. Text
 * colours pass through `Contrast::readable` against the face they sit on.
 */
#include "TollwardUI/Toasts/ToastButtonStyle.hpp"

#include "TollwardUI/Kit/Contrast.hpp"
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
        // A translucent red at 15% alpha; the toast's window colour shows through it.
        return withOpacity(Style::colour(Style::Colour::red), 0.15F);
    }
    if (isPrimary) {
        // A primary button's accent is adjusted by `Contrast::readable` so that white text on it
        // reads.
        return Contrast::readable(accent, Qt::white);
    }
    return withOpacity(QColor(128, 128, 128), 0.18F);
}

QColor ToastButtonStyle::textColour(const QColor& primaryText, const QColor& face) const {
    if (isDestructive) {
        return Contrast::readable(Style::colour(Style::Colour::red), face);
    }
    // A secondary button uses the window's text colour, adjusted for readability on its
    // translucent grey face.
    return Contrast::readable(isPrimary ? QColor(Qt::white) : primaryText, face);
}

QFont::Weight ToastButtonStyle::weight() const noexcept {
    return isPrimary ? QFont::DemiBold : QFont::Normal;
}

}  // namespace tollward

/*
 * Maps the style's named values to concrete colours, opacities and font sizes through switches
 * over each enum. Each switch is followed by a fallback for a value outside the listed names.
 */
#include "TollwardUI/Kit/Style.hpp"

#include <algorithm>

namespace tollward::Style {

QColor colour(Colour colour) {
    // Mid tones that show on light and dark backgrounds alike; a text takes the shade of its
    // tone that reads on its own background (Labels::setTextColour).
    switch (colour) {
        case Colour::green:
            return QColor(0x2f, 0xa8, 0x4f);
        case Colour::yellow:
            return QColor(0xd4, 0xa0, 0x00);
        case Colour::orange:
            return QColor(0xe8, 0x76, 0x10);
        case Colour::red:
            return QColor(0xe0, 0x3a, 0x3e);
        case Colour::blue:
            return QColor(0x2b, 0x7c, 0xe9);
    }
    // Reached only for a value outside the enum's names; it falls back to the blue.
    return QColor(0x2b, 0x7c, 0xe9);
}

QColor hierarchical(Hierarchy level, const QColor& text) {
    double opacity = 1.0;
    switch (level) {
        case Hierarchy::primary:
            opacity = 1.0;
            break;
        case Hierarchy::secondary:
            opacity = 0.62;
            break;
        case Hierarchy::tertiary:
            opacity = 0.38;
            break;
        case Hierarchy::quaternary:
            opacity = 0.2;
            break;
    }
    QColor result = text;
    // Scales the existing alpha rather than replacing it: secondary on opaque text gives 0.62, and
    // on text already at 0.5 gives 0.31.
    result.setAlphaF(static_cast<float>(text.alphaF() * opacity));
    return result;
}

TextMetrics metrics(TextStyle style) noexcept {
    switch (style) {
        case TextStyle::title2:
            return {1.3, QFont::Normal};
        case TextStyle::title3:
            return {1.15, QFont::Normal};
        case TextStyle::headline:
            return {1.0, QFont::DemiBold};
        case TextStyle::body:
            return {1.0, QFont::Normal};
        case TextStyle::callout:
            return {0.92, QFont::Normal};
        case TextStyle::subheadline:
            return {0.85, QFont::Normal};
        case TextStyle::caption:
            return {0.8, QFont::Normal};
        case TextStyle::caption2:
            return {0.75, QFont::Normal};
    }
    return {1.0, QFont::Normal};
}

QFont font(TextStyle style, const QFont& base) {
    const TextMetrics chosen = metrics(style);
    QFont result = base;
    // A font set in pixels reports a pointSizeF of -1, so the pixel branch scales the pixel size
    // instead. Example: 13 px at caption's 0.8 rounds 10.4 to 10, and the result is never below 1.
    if (base.pointSizeF() > 0) {
        result.setPointSizeF(base.pointSizeF() * chosen.scale);
    } else {
        result.setPixelSize(std::max(1, qRound(base.pixelSize() * chosen.scale)));
    }
    result.setWeight(chosen.weight);
    return result;
}

Colour usageColour(double fractionOfThreshold) noexcept {
    // Each boundary belongs to the higher colour: exactly 0.5 is yellow and exactly 0.85 is red.
    // Negative or NaN fractions fail both tests and fall to green.
    if (fractionOfThreshold >= 0.85) {
        return Colour::red;
    }
    if (fractionOfThreshold >= 0.5) {
        return Colour::yellow;
    }
    return Colour::green;
}

}  // namespace tollward::Style

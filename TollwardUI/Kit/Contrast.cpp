/*
 * Measures contrast by relative luminance: sRGB channels become linear light, weighted into
 * luminance, and two luminances give a ratio. A translucent colour is first blended over its
 * background. readable then halves its way to the least step toward black or white at which the
 * blended colour reaches the text threshold. standsOut applies the symbol threshold pixel by
 * pixel.
 */
#include "TollwardUI/Kit/Contrast.hpp"

#include <algorithm>
#include <cmath>

namespace tollward::Contrast {

namespace {

constexpr int fullChannel = 255;

// An sRGB channel of 0 to 255 as linear light.
double linear(int channel) {
    const double value = channel / static_cast<double>(fullChannel);
    // A channel of 128 is 0.502, past the knee, and becomes about 0.216 of full light.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The colour `step` 255ths of the way to black or to white, each channel rounded towards it so
// that a step never falls short of the contrast it was measured at.
QColor toward(const QColor& colour, bool darker, int step) {
    const auto channel = [&](int value) {
        // Darkening rounds down and lightening rounds up, and a full step of 255 gives black or
        // white from any colour.
        return darker ? value * (fullChannel - step) / fullChannel
                      : value + ((fullChannel - value) * step + fullChannel - 1) / fullChannel;
    };
    return {channel(colour.red()), channel(colour.green()), channel(colour.blue())};
}

}  // namespace

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double ratio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps black finite: white on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor over(const QColor& colour, const QColor& background) {
    const QColor top = colour.toRgb();
    const QColor bottom = background.toRgb();
    const double alpha = top.alphaF();
    const auto channel = [alpha](int front, int back) {
        // Half-opaque white over black gives 127.5, rounded to 128, and the result is opaque.
        return static_cast<int>(std::lround(front * alpha + back * (1.0 - alpha)));
    };
    return {channel(top.red(), bottom.red()), channel(top.green(), bottom.green()),
            channel(top.blue(), bottom.blue())};
}

QColor readable(const QColor& colour, const QColor& background) {
    const QColor shown = over(colour, background);
    if (ratio(shown, background) >= forText) {
        return shown;
    }
    // Black or white, whichever stands out more, always reaches it: search the steps between.
    const bool darker = ratio(Qt::black, background) >= ratio(Qt::white, background);
    int fallsShort = 0;
    int reads = fullChannel;
    // fallsShort stays at a step below the threshold and reads at one that meets it, so eight
    // halvings leave the least reading step.
    while (reads - fallsShort > 1) {
        const int middle = (fallsShort + reads) / 2;
        if (ratio(toward(shown, darker, middle), background) >= forText) {
            reads = middle;
        } else {
            fallsShort = middle;
        }
    }
    return toward(shown, darker, reads);
}

bool standsOut(const QImage& picture, const QColor& background) {
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    int standing = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor pixel = pixels.pixelColor(x, y);
            // Pixels of alpha 127 or less count as uncovered; those of 128 and up are measured.
            if (pixel.alpha() * 2 < fullChannel) {
                continue;
            }
            ++covered;
            if (ratio(over(pixel, background), background) >= forSymbols) {
                ++standing;
            }
        }
    }
    // An empty or fully transparent picture counts as not standing out.
    return covered > 0 && standing * 2 >= covered;
}

}  // namespace tollward::Contrast

#pragma once

#include <QColor>
#include <QImage>

// How well a text colour or a picture stands out from what it is drawn on, by relative luminance,
// and the shade of a colour that reads as text there. Plain values, usable without an
// application object.
namespace tollward::Contrast {

// The least contrast at which small text reads comfortably.
inline constexpr double forText = 4.5;
// The least contrast at which a symbol shows.
inline constexpr double forSymbols = 3.0;

// The colour's relative luminance: 0 for black, 1 for white. Its opacity is not counted.
[[nodiscard]] double luminance(const QColor& colour);
// From 1 (the same luminance) to 21 (black and white), whichever of the two is lighter.
[[nodiscard]] double ratio(const QColor& first, const QColor& second);
// The colour as it shows when drawn over an opaque background: opaque itself.
[[nodiscard]] QColor over(const QColor& colour, const QColor& background);
// The shade of the colour that reads as text on the background, opaque: the colour as it shows
// where it reads; else darkened on a light background or lightened on a dark one, no further
// than it must be, so that its hue keeps its meaning.
[[nodiscard]] QColor readable(const QColor& colour, const QColor& background);
// Whether a picture shows on the background: at least half of what it covers (its pixels of
// half opacity or more) stands out there as a symbol must.
[[nodiscard]] bool standsOut(const QImage& picture, const QColor& background);

}  // namespace tollward::Contrast

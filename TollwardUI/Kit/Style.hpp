#pragma once

#include <QColor>
#include <QFont>
#include <optional>

// The views' visual vocabulary by name: the named colours, the hierarchical text tones and the
// text styles. Plain values, usable without an application object.
namespace tollward::Style {

enum class Colour { green, yellow, orange, red, blue };

// A named colour, or absent for the secondary text colour.
using Tint = std::optional<Colour>;

// How far a text steps back from the primary one.
enum class Hierarchy { primary, secondary, tertiary, quaternary };

enum class TextStyle { title2, title3, headline, body, callout, subheadline, caption, caption2 };

struct TextMetrics {
    double scale;  // of the base font's size
    QFont::Weight weight;
};

[[nodiscard]] QColor colour(Colour colour);

// The text colour with the opacity of the level, so that it follows a light or dark palette.
[[nodiscard]] QColor hierarchical(Hierarchy level, const QColor& text);

[[nodiscard]] TextMetrics metrics(TextStyle style) noexcept;
// `base` in the size and weight of the style (the application font is the body style).
[[nodiscard]] QFont font(TextStyle style, const QFont& base);

// A usage level against its threshold: green below half, yellow from half, red from 0.85.
[[nodiscard]] Colour usageColour(double fractionOfThreshold) noexcept;

}  // namespace tollward::Style

#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include "TollwardUI/Kit/Style.hpp"

// The labels the views build: always plain text (outside text is never taken as markup), in a
// text style, with a tone or a named colour.
namespace tollward::Labels {

[[nodiscard]] QColor colour(const Style::Tint& tint, const QPalette& palette);
[[nodiscard]] QColor tone(Style::Hierarchy level, const QPalette& palette);
// The shade of the colour that a text on the palette's window takes: one that reads there and
// on a grouped section's base, where a label may come to sit after it was coloured.
[[nodiscard]] QColor textColour(const QColor& colour, const QPalette& palette);

// A one-line label.
[[nodiscard]] QLabel* plain(const QString& text, Style::TextStyle style, QWidget* parent = nullptr);
// A label that wraps onto as many lines as it needs; a long unbroken name wraps anywhere.
[[nodiscard]] QLabel* wrapping(const QString& text, Style::TextStyle style,
                               QWidget* parent = nullptr);
// Refills a wrapping label.
void setWrappingText(QLabel& label, const QString& text);

// The widget's texts in the shades of the colour that read on the surfaces they are drawn on; a
// push button's on the faces its style draws, for as long as it lives (ButtonTextColour).
void setTextColour(QWidget& widget, const QColor& colour);
// The text colour stepped back to the level, as the widget's palette draws it.
void setTone(QWidget& widget, Style::Hierarchy level);
void setWeight(QWidget& widget, QFont::Weight weight);

// A filled circle `side` points across, drawn for a screen of the given pixel ratio: a status
// or advice dot.
[[nodiscard]] QPixmap dot(const QColor& colour, int side, qreal devicePixelRatio);

}  // namespace tollward::Labels

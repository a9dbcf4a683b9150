#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string_view>

#include "TollwardUI/Style.hpp"

// The small pieces the settings and onboarding views are made of.
namespace tollward::FormWidgets {

// A label of plain text in a text style; it wraps when `wraps`.
[[nodiscard]] QLabel* text(const QString& text, Style::TextStyle style, bool wraps = false);
// Text in a fixed wording with inline emphasis (<b>), never outside text.
[[nodiscard]] QLabel* emphasised(const QString& richText, Style::TextStyle style);

// Steps the widget's text back from the primary colour.
void setTone(QWidget* widget, Style::Hierarchy level);
void setColour(QWidget* widget, Style::Colour colour);
[[nodiscard]] QColor colourOf(Style::Colour colour);

// A symbol in one colour, sized to sit beside text of the style.
[[nodiscard]] QLabel* symbol(std::string_view name, const QColor& colour, Style::TextStyle style);
// A symbol beside a wrapping text, both in the colour: the warnings under a form.
[[nodiscard]] QWidget* notice(std::string_view symbolName, Style::Colour colour,
                              Style::TextStyle style, QLabel** textLabel = nullptr);

// A field with its unit after it, as one form row's content.
[[nodiscard]] QWidget* withUnit(QWidget* field, const QString& unit);

// A framed group of form rows, the grouped-form look; `title` is shown above it when given.
[[nodiscard]] QWidget* section(QWidget* content, const QString& title = {});

}  // namespace tollward::FormWidgets

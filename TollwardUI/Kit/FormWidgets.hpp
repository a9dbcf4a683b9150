#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <string_view>

#include "TollwardUI/Kit/Style.hpp"

class QScrollArea;
class QVBoxLayout;

// The pieces the settings and onboarding forms are made of, beyond plain labels.
namespace tollward::FormWidgets {

// Text in a fixed wording with inline emphasis (<b>), never outside text.
[[nodiscard]] QLabel* emphasised(const QString& richText, Style::TextStyle style);

// A symbol beside a wrapping text, both in the colour: the warnings under a form. The text
// label is handed out to be filled.
[[nodiscard]] QWidget* notice(std::string_view symbolName, Style::Colour colour,
                              Style::TextStyle style, QLabel** textLabel);

// A field with its unit after it, as one form row's content.
[[nodiscard]] QWidget* withUnit(QWidget* field, const QString& unit);

// A framed group of form rows, the grouped-form look; `title` is shown above it when given.
[[nodiscard]] QWidget* section(QWidget* content, const QString& title = {});

// A thin horizontal line between the parts of a view.
[[nodiscard]] QWidget* divider();

// A column of the widget without margins, its items 6 px apart.
QVBoxLayout* column(QWidget* widget);

// The layout of the rows inside the scroll area: rows are inserted before its closing stretch.
QVBoxLayout& scrolledRows(QScrollArea& scroll, const QMargins& margins, int spacing);

// The side of a square symbol that sits beside text of the style.
[[nodiscard]] int symbolSize(Style::TextStyle style);

}  // namespace tollward::FormWidgets

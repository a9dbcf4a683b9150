/*
 * Builds the form's pieces as new widgets without parents, for the caller to place in a layout
 * that then owns them. Each lays out its parts with zero outer margins so that rows line up. The
 * only colours set are those of a notice's text, a section's heading and a section's frame, which
 * fills with the palette's Base colour.
 */
#include "TollwardUI/Kit/FormWidgets.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"

namespace tollward::FormWidgets {

QLabel* emphasised(const QString& richText, Style::TextStyle style) {
    auto* label = new QLabel(richText);
    label->setTextFormat(Qt::RichText);
    label->setFont(Style::font(style, label->font()));
    return label;
}

// The layout is installed on the widget passed in.
QVBoxLayout* column(QWidget* widget) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

QVBoxLayout& scrolledRows(QScrollArea& scroll, const QMargins& margins, int spacing) {
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    // The stretch comes first, so rows inserted before it stay packed at the top while spare
    // height gathers below.
    layout->addStretch(1);
    // The scroll area takes ownership of the rows widget.
    scroll.setWidget(rows);
    return *layout;
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

int symbolSize(Style::TextStyle style) {
    // Measured with the application font rather than a widget's, so every symbol of a style has
    // the same size wherever it sits.
    return QFontMetrics(Style::font(style, QApplication::font())).height();
}

QWidget* notice(std::string_view symbolName, Style::Colour colour, Style::TextStyle style,
                QLabel** textLabel) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel(symbolName, Style::colour(colour), symbolSize(style)), 0,
                      Qt::AlignTop);
    QLabel* words = Labels::wrapping({}, style);
    Labels::setTextColour(*words, Style::colour(colour));
    // Stretch 1 gives the text all spare width to wrap in.
    layout->addWidget(words, 1);
    *textLabel = words;
    return row;
}

QWidget* withUnit(QWidget* field, const QString& unit) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(Labels::plain(unit, Style::TextStyle::body));
    // The stretch keeps the field and its unit together at the left, however wide the row is.
    layout->addStretch(1);
    return row;
}

QWidget* section(QWidget* content, const QString& title) {
    auto* outer = new QWidget;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!title.isEmpty()) {
        QLabel* heading = Labels::plain(title, Style::TextStyle::subheadline);
        Labels::setWeight(*heading, QFont::DemiBold);
        Labels::setTextColour(*heading,
                              Labels::tone(Style::Hierarchy::secondary, heading->palette()));
        // Indents the heading slightly from the frame's edge.
        heading->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(heading);
    }
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    // With autoFillBackground on and Window set to Base, the frame paints the Base colour behind
    // its rows.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    frame->setPalette(palette);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->addWidget(content);
    layout->addWidget(frame);
    return outer;
}

}  // namespace tollward::FormWidgets

/*
 * Provides factory functions for form pieces: plain and rich labels in a text style, palette
 * tinting, symbol icons sized to a style's line height, notice rows of icon and wrapping text, a
 * field with its unit, and a titled section frame. Each returns a new parentless widget; adding it
 * to a layout gives the layout's widget ownership.
 */
#include "TollwardUI/FormWidgets.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

#include "TollwardUI/SymbolTable.hpp"

namespace tollward::FormWidgets {

QLabel* text(const QString& text, Style::TextStyle style, bool wraps) {
    auto* label = new QLabel(text);
    // Plain text, so app names containing '<' are not parsed as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Style::font(style, QApplication::font()));
    label->setWordWrap(wraps);
    return label;
}

QLabel* emphasised(const QString& richText, Style::TextStyle style) {
    auto* label = new QLabel(richText);
    label->setTextFormat(Qt::RichText);
    label->setFont(Style::font(style, QApplication::font()));
    return label;
}

// The tone is derived from the application palette's `WindowText`, not the widget's current one,
// so applying it twice does not compound. Both `WindowText` and `Text` are set, covering labels
// and text fields.
void setTone(QWidget* widget, Style::Hierarchy level) {
    QPalette palette = widget->palette();
    const QColor base = QApplication::palette().color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, Style::hierarchical(level, base));
    palette.setColor(QPalette::Text, Style::hierarchical(level, base));
    widget->setPalette(palette);
}

QColor colourOf(Style::Colour colour) {
    return Style::colour(colour);
}

void setColour(QWidget* widget, Style::Colour colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Style::colour(colour));
    palette.setColor(QPalette::Text, Style::colour(colour));
    // `ButtonText` is set too, so buttons take the colour.
    palette.setColor(QPalette::ButtonText, Style::colour(colour));
    widget->setPalette(palette);
}

QLabel* symbol(std::string_view name, const QColor& colour, Style::TextStyle style) {
    auto* label = new QLabel;
    // The icon is square and as tall as one line of the style's font.
    const int size = QFontMetrics(Style::font(style, QApplication::font())).height();
    label->setPixmap(
        SymbolTable::tinted(name, colour, QSize(size, size), label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QWidget* notice(std::string_view symbolName, Style::Colour colour, Style::TextStyle style,
                QLabel** textLabel) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* icon = symbol(symbolName, Style::colour(colour), style);
    // Top-aligned, so the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel* words = text({}, style, true);
    setColour(words, colour);
    layout->addWidget(words, 1);
    // The optional out-parameter hands back the text label, so the caller can set its words later.
    if (textLabel != nullptr) {
        *textLabel = words;
    }
    return row;
}

QWidget* withUnit(QWidget* field, const QString& unit) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(text(unit, Style::TextStyle::body));
    // The stretch keeps the field and its unit at the left.
    layout->addStretch(1);
    return row;
}

QWidget* section(QWidget* content, const QString& title) {
    auto* outer = new QWidget;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // An empty title adds no heading.
    if (!title.isEmpty()) {
        QLabel* heading = text(title, Style::TextStyle::subheadline);
        QFont font = heading->font();
        font.setWeight(QFont::DemiBold);
        heading->setFont(font);
        setTone(heading, Style::Hierarchy::secondary);
        heading->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(heading);
    }
    auto* frame = new QFrame;
    // The object name lets a style sheet target section frames.
    frame->setObjectName("formSection");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    // The frame fills with the palette's `Base` colour, so the section reads as a panel set off
    // from the window.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    frame->setPalette(palette);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->addWidget(content);
    layout->addWidget(frame);
    return outer;
}

}  // namespace tollward::FormWidgets

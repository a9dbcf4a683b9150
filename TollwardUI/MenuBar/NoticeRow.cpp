/*
 * Lays out the notice rows shared by the panel: a column holding a message line (symbol, title and
 * detail) above a button line that ends in a stretch. Subclasses set the texts with setTitle and
 * setDetail. addBetween and addButton each insert before the last item of their layout, so widgets
 * keep the order they were added in.
 */
#include "TollwardUI/MenuBar/NoticeRow.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"

namespace tollward {

using Style::TextStyle;

NoticeRow::NoticeRow(std::string_view symbol, const Style::Tint& symbolTint, QWidget* parent)
    : QWidget(parent) {
    title_ = Labels::wrapping(QString(), TextStyle::caption, this);
    Labels::setWeight(*title_, QFont::Medium);
    detail_ = Labels::wrapping(QString(), TextStyle::caption2, this);
    Labels::setTextColour(*detail_, Labels::tone(Style::Hierarchy::secondary, palette()));

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(title_);
    text->addWidget(detail_);

    auto* message = new QHBoxLayout;
    message->setSpacing(6);
    // The symbol is sized to the title font's line height, so it matches the first line of text.
    const int symbolSize = QFontMetrics(title_->font()).height();
    message->addWidget(
        new SymbolLabel(symbol, Labels::colour(symbolTint, palette()), symbolSize, this), 0,
        Qt::AlignTop);
    message->addLayout(text, 1);

    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(10);
    // This stretch stays last, because addButton inserts each button in front of it.
    buttons_->addStretch(1);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    column_->addLayout(message);
    column_->addLayout(buttons_);
}

void NoticeRow::setTitle(const QString& title) {
    Labels::setWrappingText(*title_, title);
}

void NoticeRow::setDetail(const QString& detail) {
    Labels::setWrappingText(*detail_, detail);
}

void NoticeRow::addBetween(QWidget* widget) {
    // The button line is always the column's last item, so new widgets go above it in the order
    // added. For example, with the message and buttons (count 2) the first widget goes in at 1,
    // and the next (count 3) goes in at 2.
    column_->insertWidget(column_->count() - 1, widget);
}

LinkButton* NoticeRow::addButton(const QString& text, const QString& accessibleName) {
    auto* button = new LinkButton(text, this);
    button->setFont(Style::font(TextStyle::caption, font()));
    button->setAccessibleName(accessibleName);
    // Before the closing stretch, so the buttons sit at the leading side.
    buttons_->insertWidget(buttons_->count() - 1, button, 0, Qt::AlignVCenter);
    return button;
}

void NoticeRow::indentButtons(int points) {
    // Only the leading margin is set, so the spacing between buttons is unchanged.
    buttons_->setContentsMargins(points, 0, 0, 0);
}

}  // namespace tollward

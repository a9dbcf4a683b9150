#pragma once

#include <QWidget>
#include <string_view>

#include "TollwardUI/Kit/Labels.hpp"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tollward {

class LinkButton;

// The shared look of the panel's notice rows: a symbol beside a title and a wrapping detail,
// then a line of link buttons. A row refills its texts in place and never deletes its own
// widgets, so a callback may refill it while one of its buttons is still being pressed.
class NoticeRow : public QWidget {
    Q_OBJECT

public:
    NoticeRow(std::string_view symbol, const Style::Tint& symbolTint, QWidget* parent = nullptr);

protected:
    void setTitle(const QString& title);
    void setDetail(const QString& detail);
    // Adds a widget between the message and the buttons.
    void addBetween(QWidget* widget);
    LinkButton* addButton(const QString& text, const QString& accessibleName);
    // Indents the button line on the leading side.
    void indentButtons(int points);

private:
    QVBoxLayout* column_;
    QLabel* title_;
    QLabel* detail_;
    QHBoxLayout* buttons_;
};

}  // namespace tollward

/*
 * Builds the consent prompt for online app lookups: a medium-weight title, a secondary-toned
 * paragraph, and two link buttons made from a small table. Each button sends its fixed answer to
 * `onAnswer_`. `paintEvent` draws a faded rounded background behind the children. The widget only
 * reports the answer; what is done with it is up to the callback.
 */
#include "TollwardUI/AppDetail/ExplainConsentRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"

namespace tollward {

ExplainConsentRow::ExplainConsentRow(std::function<void(bool granted)> onAnswer, QWidget* parent)
    : QWidget(parent), onAnswer_(std::move(onAnswer)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    QLabel* title = Labels::plain("Look up unknown apps online?", Style::TextStyle::caption);
    Labels::setWeight(*title, QFont::Medium);
    layout->addWidget(title);
    QLabel* detail = Labels::wrapping(
        "When you click Explain, this app sends just that one process name (like "
        "\"GoogleUpdater\") to Tollward's lookup service and gets back a short description. "
        "Nothing is ever sent automatically, and no account or usage data is involved. Answers "
        "are saved on this computer, so each name is looked up at most once.",
        Style::TextStyle::caption2);
    Labels::setTextColour(*detail, Labels::tone(Style::Hierarchy::secondary, detail->palette()));
    layout->addWidget(detail);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // Each entry pairs a label with its accessible name and the answer it sends; one more entry
    // would add one more button.
    const struct {
        const char* text;
        const char* accessibleName;
        bool granted;
    } answers[] = {{"Allow lookups", "Allow online app lookups", true},
                   {"No thanks", "Decline online app lookups", false}};
    for (const auto& answer : answers) {
        auto* button = new LinkButton(QString::fromUtf8(answer.text));
        button->setFont(Style::font(Style::TextStyle::caption, button->font()));
        button->setAccessibleName(QString::fromUtf8(answer.accessibleName));
        buttons->addWidget(button);
        // Each button captures its own `granted` value.
        connect(button, &LinkButton::clicked, this, [this, granted = answer.granted] {
            // An empty callback is skipped, so a row built without one ignores clicks.
            if (onAnswer_) {
                onAnswer_(granted);
            }
        });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Only the background is painted here; the child labels and buttons draw themselves on top.
void ExplainConsentRow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Labels::tone(Style::Hierarchy::quaternary, palette());
    // Scales the tone's existing alpha by 0.4, for example 0.5 becomes 0.2.
    fill.setAlphaF(fill.alphaF() * 0.4F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Rounded corners with a 6-pixel radius over the whole widget.
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

}  // namespace tollward

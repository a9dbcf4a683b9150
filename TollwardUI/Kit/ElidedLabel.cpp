/*
 * Keeps the whole text in full_ and shows a copy cut at the right to the label's current width,
 * redone on each resize and each new text. The size hints come from the whole text.
 */
#include "TollwardUI/Kit/ElidedLabel.hpp"

#include <QFontMetrics>
#include <QResizeEvent>

#include "TollwardUI/Kit/TextFitting.hpp"

namespace tollward {

ElidedLabel::ElidedLabel(const QString& text, Style::TextStyle style, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(Style::font(style, font()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = TextFitting::oneLine(text);
    // The screen-reader name keeps the text as given, line breaks included.
    setAccessibleName(text);
    // The size hint follows full_, so layouts must be told that it changed.
    updateGeometry();
    elide();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(full_) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves room for at least three ellipsis characters.
    return {metrics.horizontalAdvance(QChar(0x2026)) * 3, metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    // Calls the base setText, so full_ keeps the whole text.
    QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

}  // namespace tollward

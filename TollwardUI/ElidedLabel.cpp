/*
 * Shows a `QLabel` that keeps its whole text in `full_` and displays a copy cut to the content
 * width with a trailing ellipsis. The copy is recomputed on resize and on font change. `sizeHint`
 * asks for the whole text's width, while `minimumSizeHint` allows shrinking to two ellipsis
 * widths.
 */
#include "TollwardUI/ElidedLabel.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <cmath>

namespace tollward {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Fixed vertical policy: the label is always one line tall.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    setAccessibleName(text);
    elide();
    // `updateGeometry` is needed because `sizeHint` depends on `full_`.
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    // The float advance is rounded up, so a width of 80.3 asks for 81 and the last glyph is not
    // cut.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(full_))) + margins.left() +
                margins.right(),
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // Two ellipsis widths are the least the label asks for.
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) * 2,
            QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        elide();
        updateGeometry();
    }
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, contentsRect().width());
    // `setText` is called only when the cut text differs, avoiding a relayout on every resize.
    if (shown != text()) {
        setText(shown);
    }
}

}  // namespace tollward

/*
 * Builds the views' labels and colours their text. A colour comes either from a tint or from the
 * window text stepped to a hierarchy level, and is then passed through Contrast::readable against
 * the surfaces it will be drawn on. `plain` sets the format before the text and takes its font
 * from the label's own font; `wrapping` builds on `plain` and `setWrappingText`. `setTextColour`
 * writes three palette roles, but hands push buttons to ButtonTextColour instead of setting
 * ButtonText.
 */
#include "TollwardUI/Kit/Labels.hpp"

#include <QPainter>
#include <QPushButton>

#include "TollwardUI/Kit/ButtonTextColour.hpp"
#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/TextFitting.hpp"

namespace tollward::Labels {

// A tint that holds no value falls back to the secondary tone of the palette's window text.
QColor colour(const Style::Tint& tint, const QPalette& palette) {
    return tint ? Style::colour(*tint) : tone(Style::Hierarchy::secondary, palette);
}

QColor tone(Style::Hierarchy level, const QPalette& palette) {
    return Style::hierarchical(level, palette.color(QPalette::WindowText));
}

QColor textColour(const QColor& colour, const QPalette& palette) {
    // The order matters: the check against Base starts from the colour already adjusted for
    // Window, not from the raw colour.
    return Contrast::readable(Contrast::readable(colour, palette.color(QPalette::Window)),
                              palette.color(QPalette::Base));
}

QLabel* plain(const QString& text, Style::TextStyle style, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // The label's current font is the base the text style is applied to.
    label->setFont(Style::font(style, label->font()));
    return label;
}

QLabel* wrapping(const QString& text, Style::TextStyle style, QWidget* parent) {
    // Made empty so that word wrap is on before any text arrives through setWrappingText.
    QLabel* label = plain(QString(), style, parent);
    label->setWordWrap(true);
    setWrappingText(*label, text);
    return label;
}

void setWrappingText(QLabel& label, const QString& text) {
    label.setText(TextFitting::breakable(text));
    // Screen readers get the text without the invisible break opportunities.
    label.setAccessibleName(text);
}

void setTextColour(QWidget& widget, const QColor& colour) {
    QPalette palette = widget.palette();
    // WindowText goes through both surfaces, Text only against Base, and ButtonText only against
    // Button.
    palette.setColor(QPalette::WindowText, textColour(colour, palette));
    palette.setColor(QPalette::Text, Contrast::readable(colour, palette.color(QPalette::Base)));
    auto* button = qobject_cast<QPushButton*>(&widget);
    // Push buttons keep the palette's ButtonText; their text colour goes through ButtonTextColour
    // below.
    if (button == nullptr) {
        palette.setColor(QPalette::ButtonText,
                         Contrast::readable(colour, palette.color(QPalette::Button)));
    }
    widget.setPalette(palette);
    if (button != nullptr) {
        // Its text is drawn on the face the style makes of the button colour, not on that colour.
        ButtonTextColour::set(*button, colour);
    }
}

void setTone(QWidget& widget, Style::Hierarchy level) {
    // The tone is taken from the widget's current palette, so it follows that widget's window
    // text.
    setTextColour(widget, tone(level, widget.palette()));
}

void setWeight(QWidget& widget, QFont::Weight weight) {
    QFont font = widget.font();
    font.setWeight(weight);
    widget.setFont(font);
}

QPixmap dot(const QColor& colour, int side, qreal devicePixelRatio) {
    // Sized in device pixels: side 12 at ratio 2 gives a 24×24 pixmap, and the ratio set next lets
    // the painter work in points.
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's contents are uninitialised, so it is cleared before the circle is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return picture;
}

}  // namespace tollward::Labels

/*
 * Keeps one filter object per button, a child of that button, that recolours its text. set reuses
 * the filter found among the button's direct children or creates a new one. Each apply samples the
 * button's faces and pulls the chosen colour until it reads on both extreme shades. It then writes
 * that shade into the button's ButtonText role.
 */
#include "TollwardUI/Kit/ButtonTextColour.hpp"

#include <QEvent>
#include <QPushButton>

#include "TollwardUI/Kit/ButtonFace.hpp"
#include "TollwardUI/Kit/Contrast.hpp"

namespace tollward {

void ButtonTextColour::set(QPushButton& button, const QColor& colour) {
    // Only direct children count, so each button keeps at most one filter of its own.
    auto* kept = button.findChild<ButtonTextColour*>(QString(), Qt::FindDirectChildrenOnly);
    if (kept == nullptr) {
        new ButtonTextColour(button, colour);
        return;
    }
    kept->colour_ = colour;
    kept->apply();
}

ButtonTextColour::ButtonTextColour(QPushButton& button, const QColor& colour)
    : QObject(&button), button_(button), colour_(colour) {
    button.installEventFilter(this);
    apply();
}

bool ButtonTextColour::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::Resize:
            apply();
            break;
        default:
            break;
    }
    // The base filter lets every event through, so this one only watches.
    return QObject::eventFilter(watched, event);
}

void ButtonTextColour::apply() {
    const ButtonFace::Shades face = ButtonFace::behindText(button_);
    // A shade that reads on the lightest and the darkest face reads on every face between.
    const QColor text =
        Contrast::readable(Contrast::readable(colour_, face.lightest), face.darkest);
    QPalette palette = button_.palette();
    // setPalette raises a PaletteChange, which this filter catches and answers by applying again;
    // finding the same colour here is what ends that round.
    if (palette.isBrushSet(QPalette::Active, QPalette::ButtonText) &&
        palette.color(QPalette::ButtonText) == text) {
        return;  // setting it again would announce a change and measure it anew
    }
    palette.setColor(QPalette::ButtonText, text);
    button_.setPalette(palette);
}

}  // namespace tollward

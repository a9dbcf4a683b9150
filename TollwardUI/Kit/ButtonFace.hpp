#pragma once

#include <QColor>

class QPushButton;
class QWidget;

// What a button's text or symbol is drawn on, as the style draws it: a palette names the
// colours, the style makes the faces of them (gradients, tints for hovering and pressing).
namespace tollward::ButtonFace {

// The lightest and the darkest shade of a face.
struct Shades {
    QColor lightest;
    QColor darkest;
};

// The colour a widget that fills no background of its own shows: that of the nearest widget
// around it that fills one, or of its window.
[[nodiscard]] QColor behind(const QWidget& widget);

// Where the push button's text goes, over every state it shows while it can be clicked:
// resting, under the mouse, pressed, and as the dialog's default where it may become that.
[[nodiscard]] Shades behindText(const QPushButton& button);

}  // namespace tollward::ButtonFace

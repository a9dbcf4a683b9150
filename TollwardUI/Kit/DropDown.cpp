#include "TollwardUI/Kit/DropDown.hpp"

#include <QWheelEvent>

namespace tollward {

DropDown::DropDown(QWidget* parent) : QComboBox(parent) {
    // Not Qt's wheel focus, which a turn over it would give.
    setFocusPolicy(Qt::StrongFocus);
}

void DropDown::wheelEvent(QWheelEvent* event) {
    // Unaccepted, so Qt passes it on to what holds the drop-down.
    event->ignore();
}

}  // namespace tollward

#pragma once

#include <QComboBox>

namespace tollward {

// A drop-down that changes only when the user opens it and picks an entry, or moves through it
// with the keyboard while it has focus. The wheel neither focuses nor changes it: a turn over it
// goes on to whatever holds it (the page or list scrolls), so scrolling past it sets nothing.
class DropDown : public QComboBox {
    Q_OBJECT

public:
    explicit DropDown(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace tollward

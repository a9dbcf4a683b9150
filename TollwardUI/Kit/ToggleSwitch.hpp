#pragma once

#include <QAbstractButton>

namespace tollward {

// An on/off switch: a rounded track, green while on, with a knob at the side it is set to. A
// checkable button, so `clicked(bool)` carries the user's new state.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tollward

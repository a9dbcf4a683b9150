#pragma once

#include <QAbstractButton>

namespace tollward {

// A button drawn as the widgets laid out inside it, whose whole area, blank space included,
// reacts to clicks: hovering tints it lightly, keyboard focus rings it. The widgets inside let
// the mouse through to it.
class PlainButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit PlainButton(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

}  // namespace tollward

#pragma once

#include <QAbstractButton>
#include <QString>

#include "TollwardUI/Toasts/ToastButtonStyle.hpp"

namespace tollward {

// One answer button of a toast. It never takes keyboard focus, so a keystroke meant for
// another window can never press it. The text is drawn as given, with no mnemonic.
class ToastButton final : public QAbstractButton {
    Q_OBJECT

public:
    ToastButton(const QString& text, ToastButtonStyle look, QWidget* parent = nullptr);

    [[nodiscard]] const ToastButtonStyle& look() const noexcept { return look_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Its fill as it shows over the toast, and the colour its text is drawn in there.
    [[nodiscard]] QColor face() const;
    [[nodiscard]] QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastButtonStyle look_;
};

}  // namespace tollward

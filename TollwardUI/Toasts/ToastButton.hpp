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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToastButtonStyle look_;
};

}  // namespace tollward

#pragma once

#include <QWidget>
#include <functional>

#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"

class QBoxLayout;

namespace tollward {

// The card of one warning: its sign, title, subtitle and body, a close button and one button
// per answer. It takes no keyboard focus. The answer and the close button are handed to the
// callbacks; what happens to the card then is the caller's business.
class ToastView final : public QWidget {
    Q_OBJECT

public:
    using ActionHandler = std::function<void(NotificationAction action)>;
    using DismissHandler = std::function<void()>;

    ToastView(const NotificationPlan& plan, ActionHandler onAction, DismissHandler onDismiss,
              QWidget* parent = nullptr);

    [[nodiscard]] NotificationStyle style() const noexcept { return style_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A close from outside (the window manager) counts as the close button.
    void closeEvent(QCloseEvent* event) override;

private:
    [[nodiscard]] QBoxLayout* header(const NotificationPlan& plan);
    [[nodiscard]] QBoxLayout* answers(const NotificationPlan& plan);
    [[nodiscard]] QColor borderColour() const;

    NotificationStyle style_;
    ActionHandler onAction_;
    DismissHandler onDismiss_;
};

}  // namespace tollward

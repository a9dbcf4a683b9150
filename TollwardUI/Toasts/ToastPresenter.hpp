#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"
#include "TollwardUI/Kit/ScreenChanges.hpp"
#include "TollwardUI/Toasts/ToastView.hpp"

namespace tollward {

// Shows each warning as a card in the top-right corner of the primary screen, whether or not
// system notifications are allowed: at most three at once (a fourth pushes out the oldest),
// transient ones closing after six seconds, persistent ones staying until answered or closed.
// When the screens change and a card no longer lies within their free areas (its screen was
// unplugged, a panel came over it), the cards stack again where a new one would go; cards that
// still lie within them stay where they are.
// Cards are frameless, always-on-top tool windows that never take focus. The program owns one;
// tests make their own with a manual executor. Main thread only.
class ToastPresenter final {
public:
    using ActionHandler =
        std::function<void(NotificationAction action, const std::vector<std::string>& apps)>;

    static constexpr double transientSeconds = 6.0;
    static constexpr std::size_t maxVisible = 3;

    // The executor keeps the transient cards' time.
    explicit ToastPresenter(Executor& executor);
    ~ToastPresenter();
    ToastPresenter(const ToastPresenter&) = delete;
    ToastPresenter& operator=(const ToastPresenter&) = delete;

    // Where answers go, with the warning's apps; the card closes after the answer is delivered.
    ActionHandler onAction;

    // Shows one card; a plan with an empty title shows nothing.
    void show(const NotificationPlan& plan);
    // Closes every card and cancels every timer.
    void dismissAll();
    [[nodiscard]] std::size_t visibleCount() const noexcept { return toasts_.size(); }

private:
    struct Toast {
        std::uint64_t id;
        ToastView* view;  // owned; deleted by `close` or the destructor
        std::optional<Executor::TimerId> timer;
    };

    void answer(std::uint64_t id, NotificationAction action, std::vector<std::string> apps);
    void dismiss(std::uint64_t id);
    void layout();
    [[nodiscard]] bool anyOffScreen() const;
    [[nodiscard]] std::vector<Toast>::iterator find(std::uint64_t id);
    // Hides the card and cancels its timer; the card is deleted once control is back in the
    // event loop, since the click that closes it may still be running in it.
    void close(Toast& toast);

    Executor& executor_;
    std::vector<Toast> toasts_;  // oldest first
    std::uint64_t nextId_ = 1;
    ScreenChanges screens_;
};

}  // namespace tollward

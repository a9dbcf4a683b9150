/*
 * Owns the toast cards as a vector of id, view and optional timer, oldest first, and keeps them
 * stacked from the top right of the primary screen. `show` builds a ToastView whose callbacks
 * capture only the card's id, so a late click or timer that no longer matches a live card does
 * nothing. `dismiss` removes one card, closes it and restacks the rest; `dismissAll` closes all of
 * them without restacking. Closing hides the card, cancels its executor timer and defers deletion
 * to the event loop. A screen change triggers a restack only when some card has left every free
 * area.
 */
#include "TollwardUI/Toasts/ToastPresenter.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "TollwardUI/Kit/ScreenPlacement.hpp"
#include "TollwardUI/Toasts/ToastModel.hpp"

namespace tollward {

namespace {

// Tool, frameless, stay-on-top and no-focus flags, plus the X11 hints, keep a card from taking
// focus away from the window the user is typing in.
void makeToastWindow(ToastView& view) {
    view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    view.setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    // The rounded corners show what lies beneath.
    view.setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace

ToastPresenter::ToastPresenter(Executor& executor) : executor_(executor), screens_(nullptr) {
    // Cards that still fit keep their place, so a harmless screen change does not move them.
    QObject::connect(&screens_, &ScreenChanges::changed, &screens_, [this] {
        if (anyOffScreen()) {
            layout();
        }
    });
}

ToastPresenter::~ToastPresenter() {
    // Views are deleted directly here rather than with deleteLater, because the presenter is being
    // destroyed.
    for (Toast& toast : toasts_) {
        if (toast.timer) {
            executor_.cancel(*toast.timer);
        }
        delete toast.view;
    }
}

void ToastPresenter::show(const NotificationPlan& plan) {
    if (plan.title.empty()) {
        return;
    }
    const std::uint64_t id = nextId_++;
    // The callbacks hold the id rather than an iterator or a pointer into `toasts_`, which stays
    // valid however the vector is reallocated or shrunk. The apps are copied in because the plan
    // may not outlive the card.
    auto* view = new ToastView(
        plan, [this, id, apps = plan.apps](NotificationAction action) { answer(id, action, apps); },
        [this, id] { dismiss(id); });
    makeToastWindow(*view);
    toasts_.push_back({id, view, std::nullopt});
    // With `maxVisible` 3, a fourth card evicts the oldest. Each eviction also restacks the
    // remaining cards.
    while (toasts_.size() > maxVisible) {
        dismiss(toasts_.front().id);
    }
    // Positions are set before `show`, so the new card first appears in its final place.
    layout();
    view->show();
    if (plan.style == NotificationStyle::transient) {
        toasts_.back().timer = executor_.scheduleOnMain(transientSeconds, [this, id] {
            if (const auto found = find(id); found != toasts_.end()) {
                // The timer has fired: there is nothing left to cancel.
                found->timer.reset();
                dismiss(id);
            }
        });
    }
}

void ToastPresenter::answer(std::uint64_t id, NotificationAction action,
                            std::vector<std::string> apps) {
    // A card already on its way out takes no more answers.
    if (find(id) == toasts_.end()) {
        return;
    }
    if (onAction) {
        // The handler may itself dismiss cards, even all of them; the following `dismiss` then
        // finds no card and returns.
        onAction(action, apps);
    }
    dismiss(id);
}

void ToastPresenter::dismiss(std::uint64_t id) {
    const auto found = find(id);
    if (found == toasts_.end()) {
        return;
    }
    // The card is copied before `erase` invalidates the iterator, and it is removed before
    // closing, so a re-entrant `find` no longer sees it.
    Toast toast = *found;
    toasts_.erase(found);
    close(toast);
    layout();
}

void ToastPresenter::dismissAll() {
    std::vector<Toast> closing;
    // The swap leaves `toasts_` empty before any card is closed, so callbacks that fire meanwhile
    // find nothing.
    closing.swap(toasts_);
    for (Toast& toast : closing) {
        close(toast);
    }
}

void ToastPresenter::close(Toast& toast) {
    if (toast.timer) {
        executor_.cancel(*toast.timer);
        toast.timer.reset();
    }
    toast.view->hide();
    // `deleteLater` rather than `delete`, because the click that led here may still be running
    // inside this view.
    toast.view->deleteLater();
}

void ToastPresenter::layout() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the cards stay where they are.
    if (screen == nullptr) {
        return;
    }
    std::vector<QSize> sizes;
    for (const Toast& toast : toasts_) {
        sizes.push_back(toast.view->size());
    }
    const std::vector<QPoint> origins = ToastModel::origins(screen->availableGeometry(), sizes);
    // `origins` returns exactly one point per size, in the same order as `toasts_`.
    for (std::size_t i = 0; i < toasts_.size(); ++i) {
        toasts_[i].view->move(origins[i]);
    }
}

bool ToastPresenter::anyOffScreen() const {
    const std::vector<QRect> areas = ScreenChanges::freeAreas();
    return std::any_of(toasts_.begin(), toasts_.end(), [&areas](const Toast& toast) {
        return !ScreenPlacement::liesWithin(toast.view->geometry(), areas);
    });
}

// A linear search; at most `maxVisible` cards exist once `show` has trimmed the list.
std::vector<ToastPresenter::Toast>::iterator ToastPresenter::find(std::uint64_t id) {
    return std::find_if(toasts_.begin(), toasts_.end(),
                        [id](const Toast& toast) { return toast.id == id; });
}

}  // namespace tollward

#include "TollwardUI/Settings/OnboardingWindow.hpp"

#include <QPointer>
#include <memory>
#include <utility>

#include "TollwardUI/Kit/WindowPresentation.hpp"
#include "TollwardUI/MenuBar/MenuBarPanel.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"

namespace tollward::OnboardingWindow {

namespace {

QPointer<OnboardingView>& current() {
    static QPointer<OnboardingView> view;
    return view;
}

// Closes this window; it is forgotten when it is the current one.
void finish(OnboardingView* view) {
    if (current() == view) {
        current().clear();
    }
    view->hide();
    // The finish comes from the window's own button, whose click is still running.
    view->deleteLater();
}

}  // namespace

void presentIfNeeded(TollwardEngine& engine, std::function<void()> onFinish) {
    if (engine.settings().onboarded || !current().isNull()) {
        return;
    }
    present(engine, std::move(onFinish));
}

void present(TollwardEngine& engine, std::function<void()> onFinish) {
    MenuBarPanel::dismiss();
    auto self = std::make_shared<QPointer<OnboardingView>>();
    auto* view = new OnboardingView(engine, [self, onFinish = std::move(onFinish)] {
        onFinish();
        if (!self->isNull()) {
            finish(*self);
        }
    });
    *self = view;
    view->setWindowTitle("Welcome to Tollward");
    view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
    // An earlier window stays up, but is no longer the one this opener keeps.
    if (!current().isNull()) {
        current()->setAttribute(Qt::WA_DeleteOnClose);
    }
    current() = view;
    WindowPresentation::centre(view);
    WindowPresentation::bringForward(view);
}

void close() {
    if (!current().isNull()) {
        finish(current());
    }
}

bool isOpen() {
    const OnboardingView* view = current();
    return view != nullptr && view->isVisible();
}

OnboardingView* window() {
    return current();
}

}  // namespace tollward::OnboardingWindow

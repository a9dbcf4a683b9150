/*
 * Builds the running program. The members are built in declaration order, then the engine, whose
 * warnings go to warn. Answers from notifications and toasts are routed to
 * NotificationActionRouter. The menu-bar item is shown and the first-run step is queued for the
 * event loop. cleanUp is given to the delegate and also run by the destructor. It shuts the engine
 * down before the windows, the toasts and the executor go.
 */
#include "Tollward/TollwardApp.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardUI/Runtime/NotificationActionRouter.hpp"
#include "TollwardUI/Settings/OnboardingWindow.hpp"
#include "TollwardUI/Settings/SettingsWindowOpener.hpp"

namespace tollward {

TollwardApp::TollwardApp()
    : services_(executor_),
      toasts_(executor_),
      notifier_(QDBusConnection::sessionBus(), NotificationLog(Persistence::directory(), clock_)),
      delegate_([this] { cleanUp(); }) {
    // Reads the state, resumes what a previous run left paused and starts watching.
    engine_ = std::make_unique<TollwardEngine>(
        services_.dependencies([this](const NotificationPlan& plan) { warn(plan); }), true);
    // Network changes are followed only once engine_ exists, because their handler calls it.
    followNetworkChanges();

    notifier_.onCapabilityChange = [this](const NotificationCapability& capability) {
        engine_->setNotificationCapability(capability);
    };
    notifier_.onAction = [this](NotificationAction action, const std::vector<std::string>& apps) {
        answer(action, apps);
    };
    // Toast buttons share the notifier's handler, so both lead to answer.
    toasts_.onAction = notifier_.onAction;
    SettingsWindowOpener::useLinks(links_);

    menuBarItem_ = std::make_unique<MenuBarItem>(
        *engine_, executor_,
        MenuContent::Actions{.openSettings = [this] { openSettings(); },
                             .quit = [] { QCoreApplication::quit(); }},
        networkSettings_, links_);
    menuBarItem_->show();

    // Queued so that first run waits for the event loop, after the constructor has finished.
    executor_.postToMain([this] { firstRun(); });
    // If termination signals cannot be installed, the failure is only logged and the program keeps
    // running.
    if (!delegate_.installTermination()) {
        LogCategory("app").error("termination signals cannot be read; only Quit ends cleanly");
    }
}

TollwardApp::~TollwardApp() {
    delegate_.cleanUp();
}

void TollwardApp::warn(const NotificationPlan& plan) {
    toasts_.show(plan);
    notifier_.deliver(plan);
}

void TollwardApp::answer(NotificationAction action, const std::vector<std::string>& apps) {
    NotificationActionRouter::perform(action, apps, *engine_,
                                      [this](SettingsTab tab) { openSettings(tab); });
}

void TollwardApp::openSettings(std::optional<SettingsTab> tab) {
    SettingsWindowOpener::open(*engine_, tab);
}

void TollwardApp::firstRun() {
    if (engine_->settings().onboarded) {
        notifier_.refreshCapability();
        return;
    }
    OnboardingWindow::presentIfNeeded(*engine_, [this] { notifier_.requestAuthorization(); });
}

void TollwardApp::followNetworkChanges() {
    if (!networkChanges_.open()) {
        LogCategory("app").error("network changes cannot be read; the route waits for the timer");
        return;
    }
    networkChangesReadable_ =
        std::make_unique<QSocketNotifier>(networkChanges_.descriptor(), QSocketNotifier::Read);
    QObject::connect(networkChangesReadable_.get(), &QSocketNotifier::activated,
                     networkChangesReadable_.get(), [this] {
                         // The engine hears of a change only when drain reports one.
                         if (networkChanges_.drain()) {
                             engine_->networkChanged();
                         }
                     });
}

void TollwardApp::cleanUp() {
    // Resumes every paused app and saves, while everything the engine uses is still there.
    engine_->shutdown();
    menuBarItem_->hide();
    SettingsWindowOpener::discard();
    OnboardingWindow::close();
    toasts_.dismissAll();
    executor_.shutDown();
}

}  // namespace tollward

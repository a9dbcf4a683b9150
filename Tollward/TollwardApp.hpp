#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tollward/AppDelegate.hpp"
#include "Tollward/MenuBarItem.hpp"
#include "Tollward/Notifier.hpp"
#include "TollwardCore/Engine/SystemEngineServices.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/NetworkChangeSocket.hpp"
#include "TollwardCore/Platform/SystemClock.hpp"
#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"
#include "TollwardCore/Warnings/SettingsTab.hpp"
#include "TollwardUI/Runtime/DesktopNetworkSettingsOpener.hpp"
#include "TollwardUI/Runtime/DesktopUrlOpener.hpp"
#include "TollwardUI/Runtime/QtExecutor.hpp"
#include "TollwardUI/Toasts/ToastPresenter.hpp"

class QSocketNotifier;

namespace tollward {

// The running program: the one engine over the real services, its warnings shown as toasts
// and desktop notifications, the answers to both routed back to it, the menu-bar item, the
// first-run step, and the clean-up that resumes every paused app on the way out.
//
// Split by concern: TollwardApp.cpp (building and wiring), TollwardAppRun.cpp (the program's
// entry: signals, the single instance, the platform, the event loop).
class TollwardApp final {
public:
    // Everything `main` does; returns the exit status.
    static int run(int argc, char** argv);

    // Builds the program on the main thread of a running QApplication. The engine reads its
    // state and starts watching in here; the first-run step waits for the event loop.
    TollwardApp();
    ~TollwardApp();
    TollwardApp(const TollwardApp&) = delete;
    TollwardApp& operator=(const TollwardApp&) = delete;

    [[nodiscard]] TollwardEngine& engine() noexcept { return *engine_; }
    [[nodiscard]] MenuBarItem& menuBarItem() noexcept { return *menuBarItem_; }

private:
    // The warning sink: a toast, then a desktop notification.
    void warn(const NotificationPlan& plan);
    // Where the buttons of toasts and notifications lead.
    void answer(NotificationAction action, const std::vector<std::string>& apps);
    void openSettings(std::optional<SettingsTab> tab = std::nullopt);
    // Onboarding on a first start; otherwise whether notifications can be shown.
    void firstRun();
    // Tells the engine of each change of the default route or of a link as the kernel says it.
    void followNetworkChanges();
    // Resumes what was paused and saves, closes every window, stops the background work.
    void cleanUp();

    QtExecutor executor_;
    SystemEngineServices services_;
    SystemClock clock_;
    DesktopUrlOpener links_;
    DesktopNetworkSettingsOpener networkSettings_;
    ToastPresenter toasts_;
    Notifier notifier_;
    std::unique_ptr<TollwardEngine> engine_;
    NetworkChangeSocket networkChanges_;
    // Gone before the socket and the engine.
    std::unique_ptr<QSocketNotifier> networkChangesReadable_;
    std::unique_ptr<MenuBarItem> menuBarItem_;
    AppDelegate delegate_;
};

}  // namespace tollward

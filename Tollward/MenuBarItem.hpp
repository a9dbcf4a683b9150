#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"
#include "TollwardUI/MenuBar/MenuBarLabel.hpp"

namespace tollward {

class NetworkSettingsOpener;
class UrlOpener;

// The menu-bar item: a tray icon showing the label's symbol and title, a left click that
// toggles the panel under the icon, and a context menu (Open, Settings…, Quit) for tray hosts
// that only give a right click. Where no tray host runs, the panel is the program's window
// instead: an ordinary window that comes back when the windows opened from it close, and
// whose closing ends the program while still no tray host runs. Main thread only.
class MenuBarItem final : public QObject {
    Q_OBJECT

public:
    // The engine, executor and openers must outlive the item.
    // `trayAvailable` tells whether a tray host runs now.
    MenuBarItem(TollwardEngine& engine, Executor& executor, MenuContent::Actions actions,
                NetworkSettingsOpener& networkSettings, UrlOpener& links,
                std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);
    ~MenuBarItem() override;
    MenuBarItem(const MenuBarItem&) = delete;
    MenuBarItem& operator=(const MenuBarItem&) = delete;

    // Shows the icon, or the panel as a window when there is no tray.
    void show();
    // Hides the icon and closes the panel.
    void hide();

    [[nodiscard]] MenuBarExtraWindow& panel() noexcept { return panel_; }
    [[nodiscard]] QSystemTrayIcon& tray() noexcept { return tray_; }
    // The panel is shown as a window because no tray host was there.
    [[nodiscard]] bool isWindowed() const noexcept { return windowed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void showAsWindow();
    // The window closed by the user goes back to being the tray icon's pop-up.
    void becomeTrayPanel();

    std::function<bool()> trayAvailable_;
    MenuContent::Actions actions_;
    MenuBarLabel label_;
    MenuBarExtraWindow panel_;
    QMenu menu_;
    QSystemTrayIcon tray_;
    QMetaObject::Connection windowReturns_;
    bool windowed_ = false;
    bool closedByUser_ = false;
};

}  // namespace tollward

#include "Tollward/MenuBarItem.hpp"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <algorithm>

#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardUI/Kit/ScreenKeeper.hpp"

namespace tollward {

namespace {

constexpr LogCategory log{"app"};

// A window or dialog of the program is on screen; pop-ups, tool windows (toasts) and tooltips
// don't count.
bool anyWindowShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        const Qt::WindowType type = window->windowType();
        return window->isVisible() && (type == Qt::Window || type == Qt::Dialog);
    });
}

}  // namespace

MenuBarItem::MenuBarItem(TollwardEngine& engine, Executor& executor, MenuContent::Actions actions,
                         NetworkSettingsOpener& networkSettings, UrlOpener& links,
                         std::function<bool()> trayAvailable)
    : trayAvailable_(std::move(trayAvailable)),
      actions_(actions),
      label_(engine, executor),
      panel_(engine, std::move(actions), networkSettings, links) {
    menu_.addAction(QStringLiteral("Open"), this, [this] { panel_.popUp(tray_.geometry()); });
    menu_.addAction(QStringLiteral("Settings\u2026"), this, [this] { actions_.openSettings(); });
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("Quit"), this, [this] { actions_.quit(); });
    tray_.setContextMenu(&menu_);
    label_.attach(tray_);
    connect(&tray_, &QSystemTrayIcon::activated, this, &MenuBarItem::activated);
}

MenuBarItem::~MenuBarItem() = default;

void MenuBarItem::show() {
    // Shown either way: should a tray host start later, the icon appears in it.
    tray_.show();
    if (!trayAvailable_()) {
        log.info("no system tray: the panel shows as a window");
        showAsWindow();
    }
}

void MenuBarItem::hide() {
    tray_.hide();
    panel_.close();
}

void MenuBarItem::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        panel_.toggle(tray_.geometry());
    }
}

void MenuBarItem::showAsWindow() {
    windowed_ = true;
    panel_.setWindowFlags(Qt::Window);
    panel_.setWindowTitle(QStringLiteral("Tollward"));
    // Counted among the windows whose closing makes the last one close; a pop-up is not.
    panel_.setAttribute(Qt::WA_QuitOnClose, true);
    panel_.installEventFilter(this);
    // Framed now, by a window manager that may frame it larger than thought.
    new ScreenKeeper(panel_);
    // The windows opened from the panel close it first; once the last of them is closed, the
    // panel comes back, since without a tray nothing else would bring it. Checked on the next
    // turn of the loop: the panel's own dismissal comes just before its opener shows a window.
    windowReturns_ = connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!closedByUser_ && !anyWindowShown()) {
                    panel_.show();
                }
            },
            Qt::QueuedConnection);
    });
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    panel_.popUp(area.isEmpty() ? QRect() : QRect(area.center().x(), area.top(), 1, 1));
}

bool MenuBarItem::eventFilter(QObject* watched, QEvent* event) {
    // The user closing the program's only window ends it; the panel's own dismissal (for the
    // settings window, say) is no such close. A tray host that started since has the icon,
    // which brings the panel back: then the window closes as the tray's panel does.
    if (watched == &panel_ && event->type() == QEvent::Close && event->spontaneous()) {
        if (trayAvailable_()) {
            QMetaObject::invokeMethod(this, &MenuBarItem::becomeTrayPanel, Qt::QueuedConnection);
        } else {
            closedByUser_ = true;
            actions_.quit();
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuBarItem::becomeTrayPanel() {
    windowed_ = false;
    panel_.removeEventFilter(this);
    disconnect(windowReturns_);
    panel_.setAttribute(Qt::WA_QuitOnClose, false);
    panel_.setWindowFlags(MenuBarExtraWindow::popUpFlags);
}

}  // namespace tollward

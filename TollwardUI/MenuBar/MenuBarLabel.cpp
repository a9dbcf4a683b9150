/*
 * Keeps the tray item's title and symbol current. An engine-change watcher over the fields they
 * are made of calls refresh, which recomputes the presentation, re-arms a one-shot main-thread
 * timer for the end of an alert's takeover, and emits changed only when the presentation differs.
 * attach ties changed to repainting a tray's icon and tooltip. The pending timer is cancelled on
 * every refresh and in the destructor.
 */
#include "TollwardUI/MenuBar/MenuBarLabel.hpp"

#include <QGuiApplication>
#include <QPalette>
#include <QSystemTrayIcon>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/MenuBarIcon.hpp"
#include "TollwardUI/MenuBar/MenuBarLabelModel.hpp"
#include "TollwardUI/Runtime/EngineChanges.hpp"

namespace tollward {

MenuBarLabel::MenuBarLabel(TollwardEngine& engine, Executor& executor, QObject* parent)
    : QObject(parent), engine_(engine), executor_(executor) {
    // The label deletes no widget, so it may follow the engine at once.
    auto* changes = new EngineChanges(
        engine,
        {EngineField::isRunning, EngineField::status, EngineField::settings, EngineField::suspended,
         EngineField::lastAlert, EngineField::budgetStatus, EngineField::idleTetherInterface},
        this);
    connect(changes, &EngineChanges::changed, this, &MenuBarLabel::refresh);
    // Fills menuBar_ before anything is connected to changed, so this emit reaches nobody; attach
    // applies the state itself.
    refresh();
}

MenuBarLabel::~MenuBarLabel() {
    if (alertEnd_) {
        executor_.cancel(*alertEnd_);
    }
}

QString MenuBarLabel::toolTip() const {
    return qtText(MenuBarLabelModel::toolTip(menuBar_));
}

QIcon MenuBarLabel::icon() const {
    return MenuBarIcon::icon(menuBar_, QGuiApplication::palette().color(QPalette::WindowText));
}

void MenuBarLabel::attach(QSystemTrayIcon& tray) {
    // The tray is the connection's context object, so the connection ends with the tray; the call
    // right after applies the current state, since changed fires only on a difference.
    const auto show = [this, &tray] {
        tray.setIcon(icon());
        tray.setToolTip(toolTip());
    };
    connect(this, &MenuBarLabel::changed, &tray, show);
    show();
}

void MenuBarLabel::refresh() {
    const Date now = engine_.currentTime();
    MenuPresentation::MenuBar next = MenuBarLabelModel::menuBar(engine_, now);
    // Cancelled first so at most one timer is pending; an engine change during an alert replaces
    // it with one counted from the new now.
    if (alertEnd_) {
        executor_.cancel(*alertEnd_);
        alertEnd_.reset();
    }
    if (const auto left = MenuBarLabelModel::alertSecondsLeft(engine_.lastAlert(), now)) {
        // Cleared before refresh, so refresh does not try to cancel the timer that is firing.
        alertEnd_ = executor_.scheduleOnMain(*left, [this] {
            alertEnd_.reset();
            refresh();
        });
    }
    // Emits only on a real difference, so the tray repaints only when something it shows changed.
    if (next != menuBar_) {
        menuBar_ = std::move(next);
        Q_EMIT changed();
    }
}

}  // namespace tollward

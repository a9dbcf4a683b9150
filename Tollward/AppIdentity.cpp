/*
 * Sets the name, desktop entry and window icon that the desktop shows for the program; the desktop
 * entry comes from TOLLWARD_DESKTOP_ID, set at build time.
 */
#include "Tollward/AppIdentity.hpp"

#include <QApplication>

#include "TollwardUI/MenuBar/MenuBarIcon.hpp"

namespace tollward::AppIdentity {

QString desktopId() {
    return QStringLiteral(TOLLWARD_DESKTOP_ID);
}

void apply() {
    QApplication::setApplicationName(QStringLiteral("Tollward"));
    QGuiApplication::setDesktopFileName(desktopId());
    QApplication::setWindowIcon(MenuBarIcon::applicationIcon());
}

}  // namespace tollward::AppIdentity

/*
 * Finds the menu-bar panel among the top-level windows by the shared identity check on class name
 * and window level, and closes each visible one.
 */
#include "TollwardUI/MenuBar/MenuBarPanel.hpp"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "TollwardCore/Warnings/MenuBarPanelIdentity.hpp"

namespace tollward::MenuBarPanel {

int dismiss() {
    // Chosen first and closed after: closing may change the list of windows.
    std::vector<QPointer<QWidget>> panels;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && MenuBarPanelIdentity::isMenuBarPanel(
                                       window->metaObject()->className(), windowLevel(*window))) {
            panels.emplace_back(window);
        }
    }
    for (const QPointer<QWidget>& panel : panels) {
        if (panel) {
            panel->close();
        }
    }
    // The number of panels found, counted before any close.
    return static_cast<int>(panels.size());
}

int windowLevel(const QWidget& window) noexcept {
    return window.windowType() == Qt::Popup ? MenuBarPanelIdentity::popUpMenuLevel : 0;
}

}  // namespace tollward::MenuBarPanel

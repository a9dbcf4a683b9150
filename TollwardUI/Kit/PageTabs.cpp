#include "TollwardUI/Kit/PageTabs.hpp"

#include <QEvent>
#include <QTabBar>

namespace tollward {

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
}

bool PageTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::Wheel) {
        // Kept from the tab bar and unaccepted, so Qt passes it on to what holds the tabs.
        event->ignore();
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

}  // namespace tollward

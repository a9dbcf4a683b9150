/*
 * Holds the selected settings tab in one process-wide instance and signals only real changes.
 */
#include "TollwardUI/Settings/SettingsNavigation.hpp"

namespace tollward {

SettingsNavigation& SettingsNavigation::shared() {
    static SettingsNavigation instance;
    return instance;
}

void SettingsNavigation::setTab(SettingsTab tab) {
    if (tab == tab_) {
        return;
    }
    tab_ = tab;
    Q_EMIT tabChanged(tab);
}

}  // namespace tollward

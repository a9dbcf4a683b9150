#pragma once

#include <QObject>

#include "TollwardCore/Warnings/SettingsTab.hpp"

namespace tollward {

// The settings window's selected tab, shared so that a caller outside the window (the answer
// to a notification) can choose the tab before the window comes forward. Main thread only.
class SettingsNavigation final : public QObject {
    Q_OBJECT

public:
    // The one instance, made on first use.
    [[nodiscard]] static SettingsNavigation& shared();

    SettingsNavigation() = default;

    [[nodiscard]] SettingsTab tab() const noexcept { return tab_; }
    // Tells `tabChanged` only when the tab differs from the selected one.
    void setTab(SettingsTab tab);

Q_SIGNALS:
    void tabChanged(tollward::SettingsTab tab);

private:
    SettingsTab tab_ = SettingsTab::plan;
};

}  // namespace tollward

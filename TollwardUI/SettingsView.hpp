#pragma once

#include <QWidget>
#include <array>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/SettingsTab.hpp"

class QTabWidget;

namespace tollward {

class DetailSheet;
class LogTab;
class PlanTab;
class RulesTab;

// The settings window: the tabs Plan, Rules, Apps, Log and About, whose selection follows the
// shared SettingsNavigation both ways, and the app-detail sheet, shown while the engine's
// `detailApp` names an app and the window is visible.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 520;
    static constexpr int height = 480;

    explicit SettingsView(TollwardEngine& engine, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget* tabs() const noexcept { return tabs_; }
    [[nodiscard]] PlanTab* planTab() const noexcept { return plan_; }
    [[nodiscard]] RulesTab* rulesTab() const noexcept { return rules_; }
    [[nodiscard]] LogTab* logTab() const noexcept { return log_; }
    [[nodiscard]] DetailSheet* detailSheet() const noexcept { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addTab(QWidget* page, SettingsTab tab);
    void showNavigationTab();
    void followDetailApp();

    TollwardEngine& engine_;
    QTabWidget* tabs_;
    PlanTab* plan_;
    RulesTab* rules_;
    LogTab* log_;
    DetailSheet* sheet_;
};

}  // namespace tollward

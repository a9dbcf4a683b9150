#pragma once

#include <QWidget>
#include <array>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/SettingsTab.hpp"
#include "TollwardUI/Kit/PageTabs.hpp"

namespace tollward {

class AboutView;
class AppPolicyEditor;
class DetailSheet;
class LogTab;
class PlanTab;
class RulesTab;
class UrlOpener;

// The settings window: the tabs Plan, Rules, Apps, Log and About, whose selection follows the
// shared SettingsNavigation both ways, and the app-detail sheet, shown while the engine's
// `detailApp` names an app and the window is visible. Drawn `width` × `height`, it grows with
// the desktop's font and can be made larger.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 520;
    static constexpr int height = 480;

    // The About tab's links go through `links`, which outlives the window.
    SettingsView(TollwardEngine& engine, UrlOpener& links, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget* tabs() const noexcept { return tabs_; }
    [[nodiscard]] PlanTab* planTab() const noexcept { return plan_; }
    [[nodiscard]] RulesTab* rulesTab() const noexcept { return rules_; }
    [[nodiscard]] AppPolicyEditor* appsTab() const noexcept { return apps_; }
    [[nodiscard]] LogTab* logTab() const noexcept { return log_; }
    [[nodiscard]] AboutView* aboutTab() const noexcept { return about_; }
    [[nodiscard]] DetailSheet* detailSheet() const noexcept { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addTab(QWidget* page, SettingsTab tab);
    void showNavigationTab();
    void followDetailApp();
    // Shown (again), the keyboard goes on where the user left it, or from the tab bar when that
    // control is gone, and the focus frame shows wherever the keyboard is.
    void showKeyboardFocus();

    TollwardEngine& engine_;
    PageTabs* tabs_;
    PlanTab* plan_;
    RulesTab* rules_;
    AppPolicyEditor* apps_;
    LogTab* log_;
    AboutView* about_;
    DetailSheet* sheet_;
};

}  // namespace tollward

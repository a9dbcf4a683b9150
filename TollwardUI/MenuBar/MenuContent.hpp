#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tollward {

class BudgetRow;
class LivenessRow;
class NetworkSettingsOpener;
class PausedList;
class PlainButton;
class QueuedRebuild;
class SymbolLabel;
class TetherHintRow;
class ToggleSwitch;
class UpdateAvailableRow;
class UpdateConsentRow;
class UrlOpener;
class UsageList;

// The content of the menu panel, top to bottom: the watch status with its switch, the tether
// hint and update notices, the plan profile switcher with the budget, the apps that moved the
// most data, the paused apps, the watch-time line and a footer with the settings button, the
// version and "Quit". It reads everything from the engine and writes only through engine
// operations and settings; its own state is which usage row is expanded.
//
// Engine changes rebuild it once per turn of the event loop, after the slot that caused them
// has returned, since a rebuild deletes rows whose buttons may have caused it; while it is off
// screen it is rebuilt only as it comes on screen. Every row is refilled in place while it
// stays, so a press, the keyboard focus or a row's own state (the tether hint's steps)
// outlives the rebuild.
//
// Split by concern: MenuContent.cpp (structure, rebuilding), MenuContentHeader.cpp (header
// and footer), MenuContentNotices.cpp (tether hint and update notices), MenuContentBudget.cpp
// (profile menu and budget), MenuContentUsage.cpp (usage list), MenuContentPaused.cpp.
class MenuContent final : public QWidget {
    Q_OBJECT

public:
    // What only the program can do; both are called from a button of the panel.
    struct Actions {
        // Shows the settings window on its current tab (closing the panel); a usage row's
        // "Details…" sets the engine's detail app first.
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    // As drawn; the panel grows with the desktop's font (WindowSizing).
    static constexpr int width = 340;
    static constexpr int padding = 14;

    // The engine and the openers must outlive the view.
    MenuContent(TollwardEngine& engine, Actions actions, NetworkSettingsOpener& networkSettings,
                UrlOpener& links, QWidget* parent = nullptr);
    ~MenuContent() override;
    MenuContent(const MenuContent&) = delete;
    MenuContent& operator=(const MenuContent&) = delete;

    // The enabled rule of the active profile with the smallest window, which the usage list
    // and the watch-time line measure against.
    [[nodiscard]] std::optional<TollwardRule> primaryRule() const;
    [[nodiscard]] const std::optional<std::string>& expandedApp() const noexcept {
        return expandedApp_;
    }

    // Rebuilds from the engine now. Also done as the view comes on screen, so that what the
    // passing of time changes (a snooze counting down, a peak ageing) is current.
    void rebuild();

Q_SIGNALS:
    // After every rebuild, so that the panel can fit its height.
    void rebuilt();

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* section(QVBoxLayout** body);
    // Adds a widget made by a rebuild and shows it at once (a layout would show it only on a
    // later turn), so that the panel's height can be measured right after the rebuild.
    static void place(QVBoxLayout* body, QWidget* widget);

    // MenuContentHeader.cpp
    [[nodiscard]] QWidget* makeHeader();
    void refillHeader();
    [[nodiscard]] QWidget* makeFooter();

    // MenuContentNotices.cpp
    void refillTetherHint();
    void refillUpdateNotice();

    // MenuContentBudget.cpp
    [[nodiscard]] PlainButton* makeProfileButton();
    void refillBudget();
    void showProfileMenu();

    // MenuContentUsage.cpp
    [[nodiscard]] UsageList* makeUsageList();
    void refillUsage();
    void toggle(const std::string& app);
    void openDetails(const std::string& app);

    // MenuContentPaused.cpp
    [[nodiscard]] PausedList* makePausedList();
    void refillPaused();
    void resume(const std::string& id);

    void refillLiveness();

    TollwardEngine& engine_;
    Actions actions_;
    NetworkSettingsOpener& networkSettings_;
    UrlOpener& links_;
    std::optional<std::string> expandedApp_;
    QueuedRebuild* queued_;

    // Header
    QLabel* statusDot_ = nullptr;
    QLabel* statusTitle_ = nullptr;
    QLabel* statusDetail_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
    // Notices
    QWidget* tetherSection_ = nullptr;
    QVBoxLayout* tetherBody_ = nullptr;
    TetherHintRow* tetherHint_ = nullptr;
    QWidget* updateSection_ = nullptr;
    QVBoxLayout* updateBody_ = nullptr;
    UpdateConsentRow* updateConsent_ = nullptr;
    UpdateAvailableRow* updateAvailable_ = nullptr;
    // Budget
    QWidget* budgetSection_ = nullptr;
    QVBoxLayout* budgetBody_ = nullptr;
    PlainButton* profileButton_ = nullptr;
    QLabel* profileName_ = nullptr;
    BudgetRow* budgetRow_ = nullptr;
    // Usage and paused apps
    UsageList* usageList_ = nullptr;
    QWidget* pausedSection_ = nullptr;
    PausedList* pausedList_ = nullptr;
    // Watch time
    LivenessRow* liveness_ = nullptr;
};

}  // namespace tollward

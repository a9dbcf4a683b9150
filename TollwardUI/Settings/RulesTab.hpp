#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QLabel;
class QVBoxLayout;

namespace tollward {

class DropDown;
class RuleRow;

// The settings window's Rules tab: the active profile's rules, one row each, a menu that adds a
// rule for one of four windows, the action used when stepping in, and warnings for when the
// program cannot step in and for rules that would force-quit apps.
class RulesTab final : public QWidget {
    Q_OBJECT

public:
    explicit RulesTab(TollwardEngine& engine, QWidget* parent = nullptr);

private:
    [[nodiscard]] QWidget* controls();
    void refresh();
    void rebuildRows(const PlanProfile& profile);
    void addRule(double windowSeconds);

    TollwardEngine& engine_;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<RuleRow*> rows_;
    // The profile and rules the rows stand for.
    std::string rowsProfileID_;
    std::vector<std::string> rowsRuleIDs_;
    DropDown* action_ = nullptr;
    AppEdition listedEdition_ = AppEdition::pro;
    QWidget* blocked_ = nullptr;
    QLabel* blockedText_ = nullptr;
    QWidget* forceQuit_ = nullptr;
    QLabel* forceQuitText_ = nullptr;
};

}  // namespace tollward

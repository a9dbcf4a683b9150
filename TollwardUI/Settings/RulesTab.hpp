#pragma once

#include <QWidget>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"

class QLabel;
class QScrollArea;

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
    void addRule(double windowSeconds);

    TollwardEngine& engine_;
    QScrollArea* list_;
    // Keyed by profile and rule: a row is bound to both.
    KeyedRows<RuleRow> rows_;
    // The profile the rows stand for.
    std::string rowsProfileID_;
    DropDown* action_ = nullptr;
    AppEdition listedEdition_ = AppEdition::pro;
    QWidget* blocked_ = nullptr;
    QLabel* blockedText_ = nullptr;
    QWidget* forceQuit_ = nullptr;
    QLabel* forceQuitText_ = nullptr;
};

}  // namespace tollward

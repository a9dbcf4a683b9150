#pragma once

#include <QWidget>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QCheckBox;
class QLabel;
class QToolButton;

namespace tollward {

class DropDown;
class EntryField;

// One rule of the rules tab: on or off, its window, its limit in megabytes with the limit's
// share of the daily budget, its action level, and a button that deletes it. The row is bound
// to its rule's id: an edit goes to that rule, or nowhere once it is gone. It shows nothing
// until it is first filled.
class RuleRow final : public QWidget {
    Q_OBJECT

public:
    RuleRow(TollwardEngine& engine, std::string profileID, const TollwardRule& rule,
            QWidget* parent = nullptr);

    [[nodiscard]] const std::string& ruleID() const noexcept { return ruleID_; }
    // Shows the rule's values, telling nobody.
    void fill(const TollwardRule& rule, double planGB);

private:
    void commitLimit(const QString& text);

    TollwardEngine& engine_;
    std::string profileID_;
    std::string ruleID_;
    QCheckBox* enabled_;
    QLabel* window_;
    EntryField* limit_;
    QLabel* share_;
    DropDown* level_;
    QToolButton* delete_;
};

}  // namespace tollward

#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tollward {

class DropDown;
class EntryField;

// The settings window's Plan tab: the plan profiles, the active profile's size, billing day and
// usage profile, re-deriving its rules from the plan, and this cycle's use with the carrier
// calibration. Every figure is read from the engine when the tab is filled; the plan fields
// edit the profile they were filled from. The typed carrier reading and the rule changes
// waiting for confirmation are the tab's own state and last as long as the window.
class PlanTab final : public QWidget {
    Q_OBJECT

public:
    explicit PlanTab(TollwardEngine& engine, QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<double>& carrierReadingGB() const noexcept {
        return carrierReadingGB_;
    }
    [[nodiscard]] const std::vector<RuleDerivation::PendingRuleChange>& pendingRederive()
        const noexcept {
        return pendingRederive_;
    }
    // The confirmation of a re-derivation while it shows.
    [[nodiscard]] QMessageBox* confirmation() const { return confirmation_; }

private:
    // PlanTab.cpp
    [[nodiscard]] QWidget* planSection();
    [[nodiscard]] QWidget* cycleSection();
    [[nodiscard]] QWidget* calibrationControl();
    void refresh();

    // PlanTabActions.cpp
    void commitPlanSize(const QString& text);
    void commitCycleDay(const QString& text);
    void chooseUsageProfile(int index);
    void rederive();
    void askToReplace();
    void answerReplace(bool replace);
    void readCarrier(const QString& text);
    void match();
    void clearCalibration();

    TollwardEngine& engine_;
    std::string boundID_;
    std::optional<double> carrierReadingGB_;
    std::vector<RuleDerivation::PendingRuleChange> pendingRederive_;
    QPointer<QMessageBox> confirmation_;

    EntryField* planSize_ = nullptr;
    EntryField* cycleDay_ = nullptr;
    DropDown* usageProfile_ = nullptr;
    QLabel* dailyBudget_ = nullptr;
    QWidget* cycle_ = nullptr;
    QLabel* used_ = nullptr;
    QLabel* left_ = nullptr;
    QLabel* gaps_ = nullptr;
    QLineEdit* carrier_ = nullptr;
    QPushButton* match_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* adjusted_ = nullptr;
};

}  // namespace tollward

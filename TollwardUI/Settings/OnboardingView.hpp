#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace tollward {

class EntryField;

// The first-run window's content: the plan's size, billing day and main use, each written
// straight into the active profile, a live preview of the daily budget and the rules they give,
// and "Start tollwarding", which writes those rules, marks onboarding done and calls `onFinish`
// — once, however often it is pressed. Return presses it.
class OnboardingView final : public QDialog {
    Q_OBJECT

public:
    OnboardingView(TollwardEngine& engine, std::function<void()> onFinish,
                   QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* header();
    [[nodiscard]] QWidget* form();
    [[nodiscard]] QWidget* preview();
    [[nodiscard]] QWidget* footer();
    void refresh();
    void commitPlanSize(const QString& text);
    void commitCycleDay(const QString& text);
    void start();

    TollwardEngine& engine_;
    std::function<void()> onFinish_;
    bool started_ = false;
    std::string boundID_;
    EntryField* planSize_ = nullptr;
    EntryField* cycleDay_ = nullptr;
    std::vector<QRadioButton*> usageProfiles_;
    QLabel* dailyBudget_ = nullptr;
    // One line per derived rule: its threshold, its window and its level.
    struct PreviewLine {
        QLabel* threshold;
        QLabel* window;
        QLabel* level;
    };
    std::vector<PreviewLine> previewLines_;
    QVBoxLayout* previewLayout_ = nullptr;
    QPushButton* start_ = nullptr;
};

}  // namespace tollward

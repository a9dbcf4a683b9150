#pragma once

#include <QLocale>
#include <QWidget>
#include <optional>

#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Storage/DailyBudgetStatus.hpp"

class QLabel;

namespace tollward {

class LevelBar;

// Where the active plan stands in its billing cycle: used of plan with a tinted bar, what is
// left and when the cycle resets (and when the plan runs out, if early), today against today's
// allowance, and a note when some traffic went unmeasured. Display only; `refill` updates it
// in place.
class BudgetRow final : public QWidget {
    Q_OBJECT

public:
    // `locale` names the month the plan runs out in.
    BudgetRow(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily,
              QWidget* parent = nullptr, const QLocale& locale = QLocale());

    void refill(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily);

private:
    QLocale locale_;
    QLabel* usedOfPlan_;
    LevelBar* bar_;
    QLabel* remaining_;
    QLabel* reset_;
    QLabel* runsOutDot_;
    QLabel* runsOut_;
    QWidget* today_;
    QLabel* todayFigures_;
    QLabel* todayPace_;
    QLabel* gapNote_;
};

}  // namespace tollward

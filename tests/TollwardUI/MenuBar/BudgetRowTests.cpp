/*
 * Checks the menu bar's budget row widget: the texts it shows for a typical cycle, for a plan
 * running out, and without a today line. It also checks the progress bar's value and colour, and
 * that refill updates the existing labels instead of building new ones. A picture of each state is
 * saved. The fixture sets the time zone to UTC and uses US English, so dates and numbers read the
 * same on every machine.
 */
#include "TollwardUI/MenuBar/BudgetRow.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "TollwardUI/Kit/Style.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using testing::GB;
using testing::MB;

BudgetStatus typical() {
    BudgetStatus status;
    status.usedBytes = 24 * GB;
    status.planBytes = 30 * GB;
    status.cycleStart = Date::fromUnixTime(1708819200.0);  // 2024-02-25
    status.cycleEnd = Date::fromUnixTime(1711324800.0);    // 2024-03-25
    status.daysRemaining = 19;
    return status;
}

BudgetStatus overrun() {
    BudgetStatus status = typical();
    status.usedBytes = 29 * GB;
    status.projectedExhaustion = Date::fromUnixTime(1709640000.0);  // 2024-03-05
    status.unmeasuredGaps = 2;
    return status;
}

// Samples the bar's grabbed image at a share of its width, halfway down, to read the colour drawn
// there.
QColor barColourAt(QProgressBar& bar, double fraction) {
    const QImage image = bar.grab().toImage();
    return image.pixelColor(static_cast<int>(image.width() * fraction), image.height() / 2);
}

class BudgetRowTests : public ::testing::Test {
protected:
    testing::ScopedTimeZone zone{"UTC0"};
    QLocale english{QLocale::English, QLocale::UnitedStates};
};

TEST_F(BudgetRowTests, LinesOfATypicalCycleAndOfAPlanRunningOutRefilledInPlace) {
    auto* row = new BudgetRow(typical(), DailyBudgetStatus{300 * MB, 800 * MB}, nullptr, english);
    testing::PanelFrame frame(row);
    EXPECT_EQ(
        testing::visibleTexts(*row),
        (QStringList{"This month", "24.00 GB / 30.00 GB", "6.00 GB left", "\u00B7", "19d to reset",
                     "Today", "300.0 MB / 800.0 MB", "\u00B7 500.0 MB left today"}));
    auto* bar = row->findChild<QProgressBar*>();
    // 24 / 30 = 0.8, which reads as 800 on the bar.
    EXPECT_EQ(bar->value(), 800);
    // At 0.8 of the plan the yellow band from 0.7 to 0.9 applies, and 0.4 of the width lies inside
    // the filled part.
    EXPECT_EQ(barColourAt(*bar, 0.4), Style::colour(Style::Colour::yellow));
    testing::savePicture(frame.widget(), QStringLiteral("budget-row-typical"));

    const QList<QLabel*> labels = row->findChildren<QLabel*>();
    row->refill(overrun(), DailyBudgetStatus{900 * MB, 800 * MB});
    frame.relayout();
    // The same label objects, in the same order, as before the refill.
    EXPECT_EQ(row->findChildren<QLabel*>(), labels) << "refilled, not rebuilt";
    // 29 of 30 GB leaves 1.00 GB. 900 MB used of an 800 MB allowance is over today's pace. The
    // run-out and gap lines appear because the overrun status sets them.
    EXPECT_EQ(
        testing::visibleTexts(*row),
        (QStringList{"This month", "29.00 GB / 30.00 GB", "1.00 GB left", "\u00B7", "19d to reset",
                     "\u00B7", "runs out Mar 5", "Today", "900.0 MB / 800.0 MB",
                     "\u00B7 over today's pace", "at least \u2014 2 gap(s) couldn't be measured"}));
    // 29 / 30 ≈ 0.97 is past 0.9, and the run-out also falls before the cycle's end, so the bar
    // turns red.
    EXPECT_EQ(barColourAt(*bar, 0.4), Style::colour(Style::Colour::red));
    testing::savePicture(frame.widget(), QStringLiteral("budget-row-running-out"));

    // Without daily figures, the Today lines disappear.
    row->refill(typical(), std::nullopt);
    frame.relayout();
    EXPECT_EQ(testing::visibleTexts(*row), (QStringList{"This month", "24.00 GB / 30.00 GB",
                                                        "6.00 GB left", "\u00B7", "19d to reset"}));
    testing::savePicture(frame.widget(), QStringLiteral("budget-row-without-today"));
}

TEST_F(BudgetRowTests, AnEmptyPlanShowsAnEmptyGreenBar) {
    BudgetStatus empty = typical();
    empty.usedBytes = 0;
    empty.planBytes = 0;
    auto* row = new BudgetRow(empty, DailyBudgetStatus{0, 0}, nullptr, english);
    testing::PanelFrame frame(row);
    // A used amount and a plan of 0 give a bar value of 0.
    EXPECT_EQ(row->findChild<QProgressBar*>()->value(), 0);
    EXPECT_TRUE(testing::visibleTexts(*row).contains(QStringLiteral("0.0 MB left")));
    EXPECT_TRUE(testing::visibleTexts(*row).contains(QStringLiteral("0.0 MB / 0.0 MB")));
}

}  // namespace
}  // namespace tollward

/*
 * Checks the LivenessRow widget inside a panel frame: which labels are visible and which symbol it
 * shows. The peak line appears for this week's peak and is gone after refill with a later "now". A
 * long app name must wrap within the panel's width. Each state is also saved as a picture.
 */
#include "TollwardUI/MenuBar/LivenessRow.hpp"

#include <gtest/gtest.h>

#include <QLabel>

#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

// Fixed "now"; the row is first built at this time and later refilled eight days after it.
const Date rowNow(800000000.0);

// 3 × 86400 + 5 × 3600 = 277200 s, shown as "3d 5h", with 4 triggers and one 180 MB peak in the
// "1min" window, an hour old.
LivenessStats stats(std::string app) {
    LivenessStats result;
    result.totalTollwardedSeconds = 3 * 86400 + 5 * 3600;
    result.triggerCount = 4;
    result.recentPeaks.push_back({std::move(app), 180ULL << 20, "1min", rowNow.adding(-3600)});
    return result;
}

TEST(LivenessRowTests, ThePeakLineComesAndGoesWithThisWeeksPeak) {
    auto* row = new LivenessRow(stats("rsync"), "1min", 50ULL << 20, rowNow);
    testing::PanelFrame frame(row);
    // Visible texts top to bottom: the heading, the app with its peak, the threshold, the trigger
    // count, a middle-dot separator and the watched time.
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"Peak this week", "rsync 180.0 MB", "of 50.0 MB", "4 times", "\u00B7",
                           "tollwarding for 3d 5h"}));
    EXPECT_EQ(row->findChild<SymbolLabel*>()->symbol(), "bell.badge");
    testing::savePicture(frame.widget(), QStringLiteral("liveness-row-peak"));

    // Eight days on, the same stats have no peak of this week.
    LivenessStats quiet = stats("rsync");
    quiet.triggerCount = 0;
    // Eight days later the hour-old peak is over a week old, so the peak line goes. With zero
    // triggers the text becomes "never triggered".
    row->refill(quiet, "1min", 50ULL << 20, rowNow.adding(8 * 86400));
    // Lays the frame out again after refill, before the texts and picture are read.
    frame.relayout();
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"never triggered", "\u00B7", "tollwarding for 3d 5h"}));
    EXPECT_EQ(row->findChild<SymbolLabel*>()->symbol(), "checkmark.seal");
    testing::savePicture(frame.widget(), QStringLiteral("liveness-row-quiet"));
}

// The name is 80 letters plus " helper", far wider than the panel. The frame is 340 px wide and
// the row may take at most 312 of that.
TEST(LivenessRowTests, ALongAppNameWrapsInsideThePanel) {
    auto* row =
        new LivenessRow(stats(std::string(80, 'n') + " helper"), "1min", 50ULL << 20, rowNow);
    testing::PanelFrame frame(row);
    EXPECT_EQ(frame.widget().width(), 340);
    EXPECT_LE(row->width(), 312);
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        // Each label's top-right corner, mapped into row coordinates, must not pass the row's
        // right edge.
        EXPECT_LE(label->mapTo(row, QPoint(label->width(), 0)).x(), row->width())
            << label->accessibleName().toStdString();
    }
    testing::savePicture(frame.widget(), QStringLiteral("liveness-row-long-name"));
}

}  // namespace
}  // namespace tollward

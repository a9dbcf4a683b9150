/*
 * Builds usage rows inside a panel frame and checks what a person sees and can click. The cases
 * cover the collapsed line with its markers, byte figure and bar, the expanded explanation with
 * its optional Details link, and a long name cut to fit. Clicks are sent to the window at mapped
 * points, so they reach whichever widget lies there, just as a real click would.
 */
#include "TollwardUI/MenuBar/UsageRow.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LevelBar.hpp"
#include "TollwardUI/Kit/Style.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/ByteUnits.hpp"

namespace tollward {
namespace {

using testing::MB;
// A fixed instant, so snooze markers are computed against a known now.
const Date usageNow = Date::fromUnixTime(1710504000.0);

AppExplanation described(const std::string& whatItIs) {
    AppExplanation explanation;
    explanation.whatItIs = whatItIs;
    return explanation;
}

// Matches either the shown text or the accessible name and returns the first such label, or
// nullptr if none matches.
QLabel* labelShowing(QWidget& root, const QString& text) {
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->text() == text || label->accessibleName() == text) {
            return label;
        }
    }
    return nullptr;
}

// Clicks the window at the widget's point, so that the click lands where a person's would.
void clickAt(QWidget& window, QWidget& target, QPoint point) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target.mapTo(&window, point));
}

TEST(UsageRowTests, ACollapsedRowShowsNameMarkersBytesAndBar) {
    int toggles = 0;
    // 12 MB against a 10 MB threshold fills the bar and turns the figure red; the snooze ends 90 s
    // after now, hence zzz 1m.
    auto* row = new UsageRow(
        {.item = {"Sync", 12 * MB, {4101}},
         .threshold = 10 * MB,
         .isChronic = true,
         .snoozedUntil = usageNow.adding(90),
         .isExpanded = false,
         .explanation = described("A file-sync client"),
         .actionLine = "Paused 3 min ago"},
        [&toggles] { ++toggles; }, [] {}, usageNow);
    testing::PanelFrame frame(row);
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"Sync", "\U0001F40C", "zzz 1m", "12.0 MB"}));
    EXPECT_EQ(row->toggleButton()->accessibleName(), "Explain Sync");
    // A collapsed row points its chevron right; the expanded row below points it down.
    EXPECT_EQ(row->findChild<SymbolLabel*>()->symbol(), "chevron.right");
    EXPECT_EQ(labelShowing(*row, "12.0 MB")->palette().color(QPalette::WindowText),
              Labels::textColour(Style::colour(Style::Colour::red), row->palette()));
    EXPECT_EQ(labelShowing(*row, "\U0001F40C")->toolTip(),
              "Slow but steady \u2014 high usage over the long window");
    const auto* bar = row->findChild<LevelBar*>();
    EXPECT_EQ(bar->fraction(), 1.0);
    EXPECT_EQ(bar->tint(), Style::colour(Style::Colour::red));
    testing::savePicture(frame.widget(), QStringLiteral("usage-row-collapsed"));

    // The whole line reacts: on the name, on the blank space, on the snail.
    clickAt(frame.widget(), *labelShowing(*row, "Sync"), {2, 2});
    QAbstractButton* line = row->toggleButton();
    // Twenty pixels right of the button's centre lands on the blank space between the name and the
    // figures.
    clickAt(frame.widget(), *line, {line->width() / 2 + 20, line->height() / 2});
    clickAt(frame.widget(), *labelShowing(*row, "\U0001F40C"), {2, 2});
    // Three clicks give three toggles, so the name, the blank space and the snail all reach the
    // same toggle.
    EXPECT_EQ(toggles, 3);
}

TEST(UsageRowTests, AnExpandedRowSaysWhatTheAppIsAndWhatWasDone) {
    int details = 0;
    // 6 MB of 10 MB is past half, so the bar is yellow while the figure keeps the secondary tone.
    auto* row = new UsageRow(
        {.item = {"curl", 6 * MB, {}},
         .threshold = 10 * MB,
         .isExpanded = true,
         .explanation = std::nullopt,
         .actionLine = std::nullopt},
        [] {}, [&details] { ++details; }, usageNow);
    testing::PanelFrame frame(row);
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"curl", "6.0 MB",
                           "Not in the knowledge pack yet \u2014 see Details for its activity."}));
    EXPECT_EQ(row->toggleButton()->accessibleName(), "Collapse curl");
    EXPECT_EQ(row->findChild<SymbolLabel*>()->symbol(), "chevron.down");
    EXPECT_EQ(labelShowing(*row, "6.0 MB")->palette().color(QPalette::WindowText),
              Labels::textColour(Labels::tone(Style::Hierarchy::secondary, row->palette()),
                                 row->palette()));
    EXPECT_EQ(row->findChild<LevelBar*>()->tint(), Style::colour(Style::Colour::yellow));

    QAbstractButton* link = testing::buttonNamed(*row, "Open details for curl");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Details\u2026");
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(details, 1);

    // This row passes nullptr for the details action and leaves the threshold at its default, so
    // no Details link may appear.
    auto* known = new UsageRow(
        {.item = {"Sync", 2 * MB, {}},
         .isExpanded = true,
         .explanation = described("A file-sync client"),
         .actionLine = "Paused 3 min ago"},
        [] {}, nullptr, usageNow);
    testing::PanelFrame second(known);
    EXPECT_EQ(testing::visibleTexts(*known),
              (QStringList{"Sync", "2.0 MB", "A file-sync client", "Paused 3 min ago"}));
    EXPECT_EQ(testing::buttonNamed(*known, "Open details for Sync"), nullptr)
        << "no link without a details action";
    testing::savePicture(second.widget(), QStringLiteral("usage-row-expanded"));
}

TEST(UsageRowTests, ALongNameIsCutToTheRowAndKeptWholeForScreenReaders) {
    const std::string name(120, 'x');
    auto* row = new UsageRow(
        {.item = {name, 3 * MB, {}}}, [] {}, [] {}, usageNow);
    testing::PanelFrame frame(row);
    auto* label = row->findChild<ElidedLabel*>();
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(label->accessibleName(), QString::fromStdString(name));
    // The row must stay within 312 pixels, and the byte figure must stay visible beside the cut
    // name.
    EXPECT_LE(row->width(), 340 - 28);
    EXPECT_TRUE(labelShowing(*row, "3.0 MB")->isVisible());
}

}  // namespace
}  // namespace tollward

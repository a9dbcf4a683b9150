/*
 * Drives the tether hint row through its three buttons inside a panel frame, with a recording
 * settings opener and a dismissal counter catching what the buttons do. How to fix must reveal the
 * steps without launching anything. Open Network settings must start the system program once and
 * keep the steps showing. Don't show again must only hand over the dismissal. A refill made from
 * inside the row's own dismissal callback must leave its widgets and shown steps in place.
 */
#include "TollwardUI/MenuBar/TetherHintRow.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

const QString howToFix = QStringLiteral("How to fix");
const QString openSettings = QStringLiteral("Open Network settings");
const QString dontShow = QStringLiteral("Don't show again");
// The expected steps text is checked against the visible texts and, as an accessible name, picks
// out the one label allowed to hold markup.
const QString steps = QStringLiteral(
    "1. Open Network settings\n2. Click \u22EF at the bottom \u2192 Set Service Order\n"
    "3. Drag iPhone USB above Wi-Fi");

class TetherHintRowTests : public ::testing::Test {
protected:
    testing::RecordingNetworkSettings settings;
    int dismissed = 0;
    // The row is made with new and handed to the frame below for layout; its callback only counts
    // dismissals.
    TetherHintRow* row = new TetherHintRow(
        "iPhone USB", "Wi-Fi", [this] { ++dismissed; }, settings);
    testing::PanelFrame frame{row};
};

TEST_F(TetherHintRowTests, HowToFixShowsTheStepsFirstAndOpensTheNetworkSettingsAfter) {
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"Your iPhone is connected, but traffic isn't using it",
                           "iPhone USB is ready, but Linux is still using Wi-Fi."}));
    testing::savePicture(frame.widget(), QStringLiteral("tether-hint"));

    QTest::mouseClick(testing::buttonNamed(*row, howToFix), Qt::LeftButton);
    EXPECT_TRUE(row->showsSteps());
    EXPECT_TRUE(testing::visibleTexts(*row).contains(steps));
    // Once the steps show, the How to fix button is no longer found, so the lookup returns
    // nullptr.
    EXPECT_EQ(testing::buttonNamed(*row, howToFix), nullptr);
    EXPECT_TRUE(settings.started.empty());

    // Opening the settings neither hides the steps nor dismisses the row, as the next checks
    // require.
    QTest::mouseClick(testing::buttonNamed(*row, openSettings), Qt::LeftButton);
    ASSERT_EQ(settings.started.size(), 1U);
    EXPECT_EQ(settings.started[0].program, QStringLiteral("/usr/bin/gnome-control-center"));
    EXPECT_TRUE(testing::visibleTexts(*row).contains(steps));
    EXPECT_EQ(dismissed, 0);
    frame.relayout();
    testing::savePicture(frame.widget(), QStringLiteral("tether-hint-steps"));
}

TEST_F(TetherHintRowTests, DontShowAgainHandsOverOncePerPressWithOrWithoutSteps) {
    // The pointer is taken before the steps are shown and reused afterwards, so the same button
    // must survive the change and count one dismissal per press.
    QAbstractButton* dismiss = testing::buttonNamed(*row, dontShow);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    QTest::mouseClick(testing::buttonNamed(*row, howToFix), Qt::LeftButton);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    EXPECT_EQ(dismissed, 2);
    EXPECT_TRUE(settings.started.empty());
}

TEST_F(TetherHintRowTests, ARefillFromInsideItsOwnCallbackKeepsTheRowWhole) {
    TetherHintRow* own = nullptr;
    // The dismissal callback refills this same row while the click is still being handled, passing
    // markup in the interface name and now naming a busy interface.
    own = new TetherHintRow(
        "usb0", "", [&own] { own->refill("<b>Phone</b>", "Ethernet"); }, settings);
    testing::PanelFrame ownFrame(own);
    QTest::mouseClick(testing::buttonNamed(*own, howToFix), Qt::LeftButton);
    const QList<QAbstractButton*> buttons = own->findChildren<QAbstractButton*>();
    QTest::mouseClick(testing::buttonNamed(*own, dontShow), Qt::LeftButton);
    // Equal button lists before and after the refill show that it updated the existing widgets in
    // place.
    EXPECT_EQ(own->findChildren<QAbstractButton*>(), buttons);
    EXPECT_TRUE(own->showsSteps());
    // Interface names are shown as written, never as markup.
    EXPECT_TRUE(testing::visibleTexts(*own).contains(
        QStringLiteral("<b>Phone</b> is ready, but Linux is still using Ethernet.")));
    // Only the steps, the row's own fixed text, are markup.
    for (const QLabel* label : own->findChildren<QLabel*>()) {
        // The steps label is recognised by its accessible name; every other label must be plain
        // text so that names like <b>Phone</b> show literally.
        if (label->accessibleName() != steps) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

}  // namespace
}  // namespace tollward

/*
 * Checks the update-available row: its title and detail, that its download button opens the page
 * only for an https address, and that the dismiss button does nothing but call back.
 */
#include "TollwardUI/MenuBar/UpdateAvailableRow.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

const QString openPage = QStringLiteral("Open download page");
const QString later = QStringLiteral("Dismiss update notice");

class UpdateAvailableRowTests : public ::testing::Test {
protected:
    // Opened addresses are collected here, so the test can count them without launching a browser.
    testing::RecordingUrlOpener links;
    int dismissed = 0;
    UpdateAvailableRow* row = new UpdateAvailableRow(
        "2.1.0", "https://tollward.example/download/2.1.0", [this] { ++dismissed; }, links);
    testing::PanelFrame frame{row};
};

TEST_F(UpdateAvailableRowTests, TheDownloadPageOpensOnlyAtASecureAddress) {
    EXPECT_EQ(testing::visibleTexts(*row),
              (QStringList{"Version 2.1.0 is available", "You're running an older build."}));
    testing::savePicture(frame.widget(), QStringLiteral("update-available-row"));

    QTest::mouseClick(testing::buttonNamed(*row, openPage), Qt::LeftButton);
    ASSERT_EQ(links.opened.size(), 1U);
    EXPECT_EQ(links.opened[0], QUrl(QStringLiteral("https://tollward.example/download/2.1.0")));

    // Both the http and the file address refill the row and are pressed once, yet neither reaches
    // the opener, which still holds one page afterwards.
    for (const char* address : {"http://tollward.example/download", "file:///tmp/setup.sh"}) {
        row->refill("2.2", address);
        QTest::mouseClick(testing::buttonNamed(*row, openPage), Qt::LeftButton);
    }
    EXPECT_EQ(links.opened.size(), 1U);
    // The refill still updates the title to the new version even though its address is refused.
    EXPECT_TRUE(testing::visibleTexts(*row).contains(QStringLiteral("Version 2.2 is available")));
    EXPECT_EQ(dismissed, 0);
}

TEST_F(UpdateAvailableRowTests, LaterOnlyHandsOverTheDismissal) {
    QTest::mouseClick(testing::buttonNamed(*row, later), Qt::LeftButton);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(links.opened.empty());
}

}  // namespace
}  // namespace tollward

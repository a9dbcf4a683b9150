/*
 * Shows the update consent row in a panel, checks its question and that its detail names the
 * service website, then presses allow and decline in turn.
 */
#include "TollwardUI/MenuBar/UpdateConsentRow.hpp"

#include <gtest/gtest.h>

#include <QTest>

#include "TollwardCore/Online/ServiceHosts.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"

namespace tollward {
namespace {

TEST(UpdateConsentRowTests, EachAnswerPassesItsChoiceAndNothingElse) {
    std::vector<bool> answers;
    auto* row = new UpdateConsentRow([&](bool granted) { answers.push_back(granted); });
    testing::PanelFrame frame(row);
    const QStringList texts = testing::visibleTexts(*row);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Check for updates?"));
    // The website comes as characters with a size, converted with that explicit size before the
    // contains check.
    EXPECT_TRUE(texts[1].contains(QString::fromUtf8(
        ServiceHosts::website().data(), static_cast<qsizetype>(ServiceHosts::website().size()))));
    testing::savePicture(frame.widget(), QStringLiteral("update-consent-row"));

    QTest::mouseClick(testing::buttonNamed(*row, QStringLiteral("Allow daily update checks")),
                      Qt::LeftButton);
    QTest::mouseClick(testing::buttonNamed(*row, QStringLiteral("Decline update checks")),
                      Qt::LeftButton);
    // The callback receives true, then false, in the order of the presses and nothing more, so
    // neither press does anything else.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tollward

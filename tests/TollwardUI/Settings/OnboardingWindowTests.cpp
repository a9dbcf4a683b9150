/*
 * Drives the onboarding view, and the static OnboardingWindow that presents it, against an engine
 * on default settings, which start at a 30 GB developer plan. Form edits write the active profile
 * and refresh the preview at once, while only Start writes rules. Start then sets the onboarded
 * flag, calls the finish callback a single time and closes the window. The window persists across
 * calls: presentIfNeeded reuses a hidden one and makes none once onboarded, so the fixture closes
 * it after each test.
 */
#include "TollwardUI/Settings/OnboardingWindow.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <vector>

#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/qt/ScopedApplicationFontSize.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::named;

class OnboardingWindowTest : public ::testing::Test {
protected:
    // Closes any window a test left presented and lets pending events run, so the next test starts
    // with none.
    ~OnboardingWindowTest() override {
        OnboardingWindow::close();
        testing::settle();
    }

    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine = harness.makeEngine();
};

TEST_F(OnboardingWindowTest, FormWritesTheActiveProfileAndThePreviewFollows) {
    int finished = 0;
    OnboardingView view(*engine, [&finished] { ++finished; });
    view.show();
    testing::settle();
    EXPECT_TRUE(testing::showsText(view, "Daily budget 1.00 GB"));
    EXPECT_TRUE(testing::showsText(view, "Over 46.1 MB"));
    EXPECT_TRUE(testing::showsText(view, "Over 358.4 MB"));

    // Tab moves on; Return would start.
    testing::typeInto(named<QLineEdit>(view, "Monthly plan in gigabytes"), "60", Qt::Key_Tab);
    testing::typeInto(named<QLineEdit>(view, "Billing cycle start day"), "28", Qt::Key_Tab);
    named<QRadioButton>(view, "Light — mail, docs, browsing")->click();
    testing::settle();

    // The profile is read back from the settings file, so these checks see what was saved.
    const auto profile = testing::storedActiveProfile(harness);
    EXPECT_EQ(profile["planGB"], 60.0);
    EXPECT_EQ(profile["billingCycleStartDay"], 28);
    EXPECT_EQ(profile["usageProfile"], "light");
    // At 60 GB the daily budget doubles to 2.00 GB, and the light profile's 61.4 MB and 512.0 MB
    // are 3% and 25% of its 2048 MB.
    EXPECT_TRUE(testing::showsText(view, "Daily budget 2.00 GB"));
    EXPECT_TRUE(testing::showsText(view, "Over 61.4 MB"));
    EXPECT_TRUE(testing::showsText(view, "Over 512.0 MB"));
    // Only the start writes rules.
    EXPECT_EQ(engine->settings().rules()[0].thresholdBytes, 48'318'382U);
    // The rule threshold above, 48,318,382 bytes, is the first 30 GB developer plan's 46.1 MB
    // short rule, so the form left the rules alone; the finish callback runs only from Start.
    EXPECT_EQ(finished, 0);
}

TEST_F(OnboardingWindowTest, OnAScreenTooShortForItAtALargeFontStartShowsWhole) {
    const testing::ScopedApplicationFontSize font(26);
    OnboardingView view(*engine, [] {});
    view.show();
    testing::settle();
    // A 26-point font makes the content taller than the screen, so the window body has to scroll;
    // without that the test has nothing to show.
    ASSERT_GT(view.findChild<WindowBody*>()->verticalScrollBar()->maximum(), 0)
        << "the screen holds all of the window: nothing scrolls";

    auto* start = named<QPushButton>(view, "Start tollwarding");
    ASSERT_NE(start, nullptr);
    // The whole Start button is visible, none of it clipped by the scroll area, and the window
    // frame stays inside the screen's available area.
    EXPECT_EQ(start->visibleRegion(), QRegion(start->rect()));
    EXPECT_TRUE(view.screen()->availableGeometry().contains(view.frameGeometry()));
}

TEST_F(OnboardingWindowTest, AnOutOfRangePlanStaysOutOfTheSettings) {
    OnboardingView view(*engine, [] {});
    QLineEdit* plan = named<QLineEdit>(view, "Monthly plan in gigabytes");
    // Each refused entry puts the field back to the stored 30, and none reaches the settings or
    // the preview.
    for (const QString typed : {"-1", "1e12", "nan"}) {
        testing::typeInto(plan, typed);
        EXPECT_EQ(plan->text(), "30");
    }
    EXPECT_EQ(engine->settings().planGB(), 30.0);
    EXPECT_TRUE(testing::showsText(view, "Daily budget 1.00 GB"));
}

TEST_F(OnboardingWindowTest, StartWritesRulesThenTheFlagThenFinishesOnce) {
    engine->editSettings([](TollwardSettings& settings) {
        settings.setProfile(UsageProfile::heavy);
        settings.setRules({});
    });
    // What each write left in the settings file, in order.
    std::vector<std::pair<std::size_t, bool>> writes;
    int finished = 0;
    // Fires on every settings write and records, from the file, how many rules the active profile
    // holds and the onboarded flag; the edit above ran before the subscription, so it is not
    // recorded.
    auto subscription = engine->observe({EngineField::settings}, [&](const EngineFields&) {
        const auto stored = testing::storedActiveProfile(harness);
        writes.emplace_back(stored["rules"].size(),
                            testing::storedSettings(harness)["onboarded"].get<bool>());
    });

    OnboardingWindow::presentIfNeeded(*engine, [&] {
        // The callback already sees the flag set while the window is still open.
        ++finished;
        EXPECT_TRUE(engine->settings().onboarded);
        EXPECT_TRUE(OnboardingWindow::isOpen());
    });
    ASSERT_TRUE(OnboardingWindow::isOpen());
    OnboardingView* view = OnboardingWindow::window();
    auto* start = named<QPushButton>(*view, "Start tollwarding");
    // Two clicks and a Return must still finish only once and write only twice.
    start->click();
    start->click();
    QTest::keyClick(view, Qt::Key_Return);
    testing::settle();

    EXPECT_EQ(finished, 1);
    // The two rules derived for 30 GB heavy are saved in one write with the flag still false, and
    // the flag follows in a second write.
    EXPECT_EQ(writes, (std::vector<std::pair<std::size_t, bool>>{{2, false}, {2, true}}));
    const auto rules = engine->settings().rules();
    const auto derived = RuleDerivation::defaultRules(30, UsageProfile::heavy);
    ASSERT_EQ(rules.size(), 2U);
    EXPECT_EQ(rules[0].thresholdBytes, derived[0].thresholdBytes);
    EXPECT_EQ(rules[1].level, ActionLevel::ask);
    // After finishing, the window is closed and released.
    EXPECT_FALSE(OnboardingWindow::isOpen());
    EXPECT_EQ(OnboardingWindow::window(), nullptr);
}

TEST_F(OnboardingWindowTest, ReturnInTheFieldCommitsItAndStarts) {
    int finished = 0;
    OnboardingWindow::present(*engine, [&finished] { ++finished; });
    OnboardingView* view = OnboardingWindow::window();
    QLineEdit* plan = named<QLineEdit>(*view, "Monthly plan in gigabytes");
    plan->setFocus();
    plan->selectAll();
    QTest::keyClicks(plan, "90");
    // The typed 90 is still uncommitted when Return lands; Start commits it first, so the rules
    // come from 90 GB, not 30.
    QTest::keyClick(plan, Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(finished, 1);
    // The rules come from the plan just typed.
    EXPECT_EQ(engine->settings().rules()[1].thresholdBytes,
              RuleDerivation::defaultRules(90, UsageProfile::developer)[1].thresholdBytes);
}

TEST_F(OnboardingWindowTest, ReturnStartsAfterTheFocusPassedOverTheButton) {
    int finished = 0;
    OnboardingWindow::present(*engine, [&finished] { ++finished; });
    OnboardingView* view = OnboardingWindow::window();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    auto* start = named<QPushButton>(*view, "Start tollwarding");
    // Focus passes over Start by tab and moves on to a radio button; Start stays the default
    // button, so Return on the radio button presses it.
    start->setFocus(Qt::TabFocusReason);
    QRadioButton* choice = view->findChild<QRadioButton*>();
    ASSERT_NE(choice, nullptr);
    choice->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(choice->hasFocus());
    EXPECT_TRUE(start->isDefault());

    QTest::keyClick(choice, Qt::Key_Return);
    testing::settle();
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingWindowTest, PresentedOncePerRunAndNeverOnceOnboarded) {
    // A popup shown before presenting; presenting the window hides it.
    QWidget panel(nullptr, Qt::Popup);
    panel.show();
    int finished = 0;
    OnboardingWindow::presentIfNeeded(*engine, [&finished] { ++finished; });
    OnboardingView* first = OnboardingWindow::window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Welcome to Tollward");
    EXPECT_FALSE(panel.isVisible());
    // Closed with its close button: hidden, not forgotten, settings untouched.
    first->close();
    // The close button only hides the window: presentIfNeeded hands back the same one and does not
    // show it again in this run, with no finish and the flag still false.
    EXPECT_FALSE(OnboardingWindow::isOpen());
    OnboardingWindow::presentIfNeeded(*engine, [&finished] { ++finished; });
    EXPECT_EQ(OnboardingWindow::window(), first);
    EXPECT_FALSE(OnboardingWindow::isOpen());
    EXPECT_FALSE(engine->settings().onboarded);
    EXPECT_EQ(finished, 0);

    // After an explicit close, and with onboarded set, presentIfNeeded makes no window.
    OnboardingWindow::close();
    engine->editSettings([](TollwardSettings& settings) { settings.onboarded = true; });
    OnboardingWindow::presentIfNeeded(*engine, [] {});
    EXPECT_EQ(OnboardingWindow::window(), nullptr);
}

}  // namespace
}  // namespace tollward

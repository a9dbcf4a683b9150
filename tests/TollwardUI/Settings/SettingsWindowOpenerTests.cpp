/*
 * Checks that SettingsWindowOpener keeps a single settings window, opens it on a requested tab,
 * hides popup panels before showing it, and only hides the window on close, so its tab and typed
 * text survive. Each test builds an engine from EngineHarness and drives widgets by their
 * accessible names through the fixture helpers. Each test calls settle() so queued view updates
 * run before it asserts. The shared SettingsNavigation carries the chosen tab both ways between
 * the test and the window, and the engine's detailApp decides whether the detail sheet shows. The
 * fixture resets navigation to Plan first and discards the window afterwards, so no test sees
 * another's window.
 */
#include "TollwardUI/Settings/SettingsWindowOpener.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "TollwardCore/Engine/AboutInfo.hpp"
#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Settings/AboutView.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::named;

class SettingsWindowOpenerTest : public ::testing::Test {
protected:
    // The navigation is process-wide, so a tab left by an earlier test is reset here;
    // OpensOneWindowOnTheChosenTab relies on open() without a tab showing Plan.
    SettingsWindowOpenerTest() { SettingsNavigation::shared().setTab(SettingsTab::plan); }
    ~SettingsWindowOpenerTest() override {
        // discard() followed by settle() lets the window's queued work run, so the next test
        // starts with isOpen() false, as its first check expects.
        SettingsWindowOpener::discard();
        testing::settle();
    }
    // Dereferences without a check, so call it only after open(); it still works after close(),
    // since closing only hides the window.
    SettingsView& window() { return *SettingsWindowOpener::window(); }
    // The label of the current tab, for example "Log" after open(engine, SettingsTab::log).
    QString shownTab() { return window().tabs()->tabText(window().tabs()->currentIndex()); }
    DetailSheet& sheet() { return *window().detailSheet(); }

    // Declared before engine, so the harness exists when makeEngine() runs; members are destroyed
    // in reverse order, so the engine goes first.
    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine = harness.makeEngine();
};

TEST_F(SettingsWindowOpenerTest, OpensOneWindowOnTheChosenTab) {
    EXPECT_FALSE(SettingsWindowOpener::isOpen());
    SettingsWindowOpener::open(*engine);
    ASSERT_TRUE(SettingsWindowOpener::isOpen());
    SettingsView* first = SettingsWindowOpener::window();
    EXPECT_EQ(first->windowTitle(), "Tollward Settings");
    EXPECT_EQ(first->size(), QSize(520, 480));
    EXPECT_EQ(shownTab(), "Plan");
    QStringList titles;
    for (int index = 0; index < window().tabs()->count(); ++index) {
        titles << window().tabs()->tabText(index);
    }
    EXPECT_EQ(titles, QStringList({"Plan", "Rules", "Apps", "Log", "About"}));

    // A second open() with a tab reuses the same window (the pointers are compared) and moves both
    // it and the shared navigation to Log.
    SettingsWindowOpener::open(*engine, SettingsTab::log);
    EXPECT_EQ(SettingsWindowOpener::window(), first);
    EXPECT_EQ(shownTab(), "Log");
    EXPECT_EQ(SettingsNavigation::shared().tab(), SettingsTab::log);
}

TEST_F(SettingsWindowOpenerTest, OpeningClosesTheMenuPanelFirstEveryTime) {
    // A top-level Qt::Popup widget; each open() is expected to hide it, including when the window
    // is already open.
    QWidget panel(nullptr, Qt::Popup);
    panel.show();
    SettingsWindowOpener::open(*engine);
    EXPECT_FALSE(panel.isVisible());
    panel.show();
    SettingsWindowOpener::open(*engine, SettingsTab::rules);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(SettingsWindowOpener::isOpen());
}

TEST_F(SettingsWindowOpenerTest, ClosingOnlyHidesAndKeepsTabAndTypedReading) {
    SettingsWindowOpener::open(*engine);
    // The text is committed with Return before the tab changes; index 1 is Rules in the tab order
    // checked in the first test.
    testing::typeInto(named<QLineEdit>(window(), "Carrier says"), "18.2");
    window().tabs()->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(SettingsNavigation::shared().tab(), SettingsTab::rules);
    // close() only hides the window: isOpen() turns false, but the same view keeps its fields for
    // the next open().
    window().close();
    EXPECT_FALSE(SettingsWindowOpener::isOpen());

    SettingsWindowOpener::open(*engine);
    EXPECT_TRUE(SettingsWindowOpener::isOpen());
    EXPECT_EQ(shownTab(), "Rules");
    EXPECT_EQ(window().planTab()->carrierReadingGB(), 18.2);
    EXPECT_EQ(named<QLineEdit>(window(), "Carrier says")->text(), "18.2");
}

// Every tab and the onboarding window refill from what others change, without a write of
// their own.
TEST_F(SettingsWindowOpenerTest, RefillingFromTheEngineWritesNothing) {
    // Counts every settings change the engine reports, no matter who made it.
    int writes = 0;
    auto subscription =
        engine->observe({EngineField::settings}, [&writes](const EngineFields&) { ++writes; });
    SettingsWindowOpener::open(*engine);
    OnboardingView onboarding(*engine, [] {});
    onboarding.show();
    testing::settle();

    engine->addProfile("Travel");
    engine->editSettings([](TollwardSettings& settings) {
        settings.setPlanGB(12.5);
        settings.setBillingCycleStartDay(9);
        settings.setProfile(UsageProfile::light);
        auto rules = settings.rules();
        // Swapping the first two rules and setting the first to enforce changes both order and
        // level, so the rules tab has to refill with a different list.
        std::swap(rules[0], rules[1]);
        rules[0].level = ActionLevel::enforce;
        settings.setRules(rules);
        settings.enforcementAction = EnforcementAction::kill;
    });
    engine->editBudget([](BudgetStore& budget) { budget.calibrationOffsetBytes = -5; });
    // The count after the edits made here; visiting every tab afterwards must add none, so
    // refilling a view from the engine never writes back.
    const int external = writes;
    for (const SettingsTab tab : allSettingsTabs) {
        SettingsNavigation::shared().setTab(tab);
        testing::settle();
    }
    EXPECT_EQ(writes, external);
    // 12.5 shows as "12.5", and the onboarding window, open at the same time, shows the new start
    // day 9.
    EXPECT_EQ(named<QLineEdit>(window(), "Monthly plan")->text(), "12.5");
    EXPECT_EQ(named<QLineEdit>(onboarding, "Billing cycle start day")->text(), "9");
}

TEST_F(SettingsWindowOpenerTest, NavigationTellsOnlyOfAChange) {
    // A private navigation, so the window never touches this spy; it starts on plan, since setting
    // plan emits nothing, and a repeated about emits once.
    SettingsNavigation navigation;
    QSignalSpy spy(&navigation, &SettingsNavigation::tabChanged);
    navigation.setTab(SettingsTab::plan);
    EXPECT_EQ(spy.count(), 0);
    navigation.setTab(SettingsTab::about);
    navigation.setTab(SettingsTab::about);
    EXPECT_EQ(spy.count(), 1);

    // A tab chosen from outside shows in an open window at once.
    SettingsWindowOpener::open(*engine);
    SettingsNavigation::shared().setTab(SettingsTab::apps);
    EXPECT_EQ(shownTab(), "Apps");
}

TEST_F(SettingsWindowOpenerTest, TheDetailSheetFollowsDetailApp) {
    // detailApp is set before the window exists, so the sheet must appear from the engine's state
    // when the window opens, not only from a later change.
    engine->setDetailApp("Dropbox");
    SettingsWindowOpener::open(*engine, SettingsTab::apps);
    testing::settle();
    ASSERT_TRUE(sheet().isVisible());
    EXPECT_EQ(sheet().app(), "Dropbox");
    EXPECT_TRUE(testing::showsText(sheet(), "Dropbox"));

    // Another app replaces the sheet's content.
    engine->setDetailApp("git");
    testing::settle();
    EXPECT_EQ(sheet().app(), "git");
    EXPECT_FALSE(testing::showsText(sheet(), "Dropbox"));

    // Its own Close clears detailApp, and clearing detailApp dismisses it.
    named<QPushButton>(sheet(), "Close")->click();
    testing::settle();
    EXPECT_EQ(engine->detailApp(), std::nullopt);
    EXPECT_FALSE(sheet().isVisible());

    // Setting an app shows the sheet again; clearing detailApp from the engine side hides it
    // without the Close button.
    engine->setDetailApp("npm");
    testing::settle();
    ASSERT_TRUE(sheet().isVisible());
    engine->setDetailApp(std::nullopt);
    testing::settle();
    EXPECT_FALSE(sheet().isVisible());
}

TEST_F(SettingsWindowOpenerTest, EscapeClosesTheSheetLikeClose) {
    engine->setDetailApp("Dropbox");
    SettingsWindowOpener::open(*engine);
    testing::settle();
    ASSERT_TRUE(sheet().isVisible());
    // Escape is handled by the sheet: it hides and clears detailApp, while the window itself stays
    // open.
    QTest::keyClick(&sheet(), Qt::Key_Escape);
    testing::settle();
    EXPECT_FALSE(sheet().isVisible());
    EXPECT_EQ(engine->detailApp(), std::nullopt);
    EXPECT_TRUE(SettingsWindowOpener::isOpen());
}

TEST_F(SettingsWindowOpenerTest, AHiddenWindowShowsNoSheetUntilItComesBack) {
    SettingsWindowOpener::open(*engine);
    window().close();
    // While the window is hidden, a detailApp change does not show the sheet; reopening the window
    // shows the waiting app.
    engine->setDetailApp("Dropbox");
    testing::settle();
    EXPECT_FALSE(sheet().isVisible());
    SettingsWindowOpener::open(*engine);
    testing::settle();
    EXPECT_TRUE(sheet().isVisible());
    EXPECT_EQ(sheet().app(), "Dropbox");
}

TEST_F(SettingsWindowOpenerTest, ThePickersDetailsButtonOpensTheSheetOverTheWindow) {
    // Records usage for zoom.us just before the harness clock's now, so the picker has that app to
    // list.
    EngineTestAccess::recordUsage(*engine, harness.clock.now().adding(-60),
                                  {{"zoom.us", 2'000'000, {7}}});
    SettingsWindowOpener::open(*engine, SettingsTab::apps);
    named<QPushButton>(window(), "Add an app to the policy list")->click();
    testing::settle();
    AppPicker& picker = *window().appsTab()->picker();
    ASSERT_TRUE(picker.isVisible());
    // Details hides the picker and opens the sheet over the same window, leaving the Apps tab
    // shown.
    named<QToolButton>(picker, "Details for zoom.us")->click();
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
    ASSERT_TRUE(sheet().isVisible());
    EXPECT_EQ(sheet().app(), "zoom.us");
    EXPECT_EQ(shownTab(), "Apps");

    // Closing the window takes an open picker with it.
    engine->setDetailApp(std::nullopt);
    named<QPushButton>(window(), "Add an app to the policy list")->click();
    testing::settle();
    ASSERT_TRUE(picker.isVisible());
    window().close();
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
    // Reopening the window does not bring the picker back.
    SettingsWindowOpener::open(*engine);
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
}

TEST_F(SettingsWindowOpenerTest, TheAboutTabsLinksGoThroughTheChosenOpener) {
    // It must outlive every window built after it was chosen.
    static testing::RecordingUrlOpener links;
    // Chosen before open(), so the About tab that open() builds sends its links here.
    SettingsWindowOpener::useLinks(links);
    SettingsWindowOpener::open(*engine, SettingsTab::about);
    named<QAbstractButton>(*window().aboutTab(), "Website")->click();
    ASSERT_EQ(links.opened.size(), 1U);
    // Exactly one URL reaches the recording opener, and it matches AboutInfo::website().
    EXPECT_EQ(links.opened[0].toString().toStdString(), AboutInfo::website());
}

}  // namespace
}  // namespace tollward

/*
 * Saves pictures of the settings window's detail sheet, apps tab, app picker and About tab, each
 * in several states. A fixture builds an engine with four app policies, two enforcement records
 * and recent usage for six apps. Its explanation fetcher is scripted by the tests. The tests drive
 * the window only through accessible names and engine calls, calling settle after each step so the
 * picture shows the finished layout. Within a test the order of steps matters: each lookup answer
 * is scripted before the press that starts the lookup, and the lookup itself runs only when the
 * harness executor is drained.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Settings/AboutView.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedExplanationFetcher.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;

using testing::MB;

// The settings window of a user with a few policies, some history and the lookup on.
class DetailAndAppsPictures : public ::testing::Test {
protected:
    // Everything is put in place before the view is created, so the first paint already shows the
    // policies, the history and the usage.
    DetailAndAppsPictures() {
        const Date now = harness.clock.now();
        TollwardSettings settings;
        settings.appPolicies = AppPolicyTable({{"Google Chrome", AppPolicy::always},
                                               {"Docker Desktop", AppPolicy::always},
                                               {"node", AppPolicy::never},
                                               {"softwareupdated", AppPolicy::never}});
        EnforcementHistory history;
        // Two suspend records for Google Chrome at different times before now give its detail
        // sheet a history to show.
        history.record("Google Chrome", 48 * MB, now.adding(-3 * 3600), EnforcementAction::suspend,
                       "1min", false, EnforcementHistory::Kind::enforced);
        history.record("Google Chrome", 61 * MB, now.adding(-1200), EnforcementAction::suspend,
                       "1min", false, EnforcementHistory::Kind::enforced);
        engine = EngineBuilder()
                     .settings(settings)
                     .enforcementHistory(history)
                     .explain(ExplainContext{fetcher})
                     .build(harness);
        // The usage is recorded as of shortly before now. mystery-agent gets usage but no policy,
        // which is what makes its sheet the unknown-app state.
        EngineTestAccess::recordUsage(*engine, now.adding(-120),
                                      {{"Google Chrome", 380 * MB, {101}},
                                       {"Docker Desktop", 1500 * MB, {102}},
                                       {"mystery-agent", 12 * MB, {103}},
                                       {"dart", 3 * MB, {104}},
                                       {"Dropbox", 41 * MB, {105}},
                                       {"zoom.us", 220 * MB, {106}}});
        // Chrome is muted and allowed here, so the known-app picture also shows those states.
        engine->muteAsks("Google Chrome", now);
        engine->allowUntilTransferEnds("Google Chrome", now);
        view = std::make_unique<SettingsView>(*engine, links);
        view->show();
        testing::settle();
    }
    // The sheet follows the engine's detail app rather than being opened directly, so a test
    // switches sheets through the engine.
    DetailSheet& sheetFor(const std::string& app) {
        engine->setDetailApp(app);
        testing::settle();
        return *view->detailSheet();
    }
    // Because this helper returns void, a failed ASSERT_NE returns only from it; the test goes on
    // to its next step.
    void press(QWidget& root, const QString& accessibleName) {
        auto* button = testing::named<QAbstractButton>(root, accessibleName);
        ASSERT_NE(button, nullptr) << accessibleName.toStdString();
        button->click();
        testing::settle();
    }

    // Members are destroyed in reverse order. The view therefore goes before the engine it refers
    // to, and the engine goes before the harness it was built on.
    EngineHarness harness;
    // The same fetcher is handed to the engine through ExplainContext, so scripting it here
    // decides what the next lookup answers.
    std::shared_ptr<testing::ScriptedExplanationFetcher> fetcher =
        std::make_shared<testing::ScriptedExplanationFetcher>();
    // Passed to the view as the opener for any links it shows.
    testing::RecordingUrlOpener links;
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<SettingsView> view;
};

// The unknown sheet is walked through its states in order: first look-up press (consent), allowing
// with a failure scripted, the pending lookup, the failure, then a scripted answer.
TEST_F(DetailAndAppsPictures, EveryStateOfTheDetailSheet) {
    testing::savePicture(sheetFor("Google Chrome"), "detail-known");

    DetailSheet& unknown = sheetFor("mystery-agent");
    testing::savePicture(unknown, "detail-unknown");
    press(unknown, "Look up mystery-agent online");
    testing::savePicture(unknown, "detail-consent");
    // Scripted before Allow is pressed, because the looking-up picture is taken right after that
    // press, before the executor has run the fetch.
    fetcher->script(ExplainError::unavailable());
    press(unknown, "Allow online app lookups");
    testing::savePicture(unknown, "detail-looking-up");
    // Running the executor completes the queued lookup; settle then lets the sheet repaint with
    // the failure.
    harness.executor.runUntilIdle();
    testing::settle();
    testing::savePicture(unknown, "detail-failed");

    AppExplanation answer;
    answer.whatItIs =
        "A background agent of a backup tool that copies changed files to its vendor's servers "
        "as soon as they are saved.";
    answer.whyTraffic = "Uploads changed files and checks for updates a few times a day.";
    answer.category = AppExplanation::Category::cloudSync;
    answer.limitAdvice = AppExplanation::LimitAdvice::safe;
    answer.limitNote = "Limiting it only delays backups; nothing is lost.";
    answer.source = AppExplanation::Source::cloud;
    fetcher->script(answer);
    // Lookups are already allowed at this point, so this press leads to the scripted answer with
    // no consent step.
    press(unknown, "Look up mystery-agent online");
    harness.executor.runUntilIdle();
    testing::settle();
    testing::savePicture(unknown, "detail-answered");

    // This name has neither usage nor a policy; the picture shows how the sheet lays out a name
    // far wider than usual.
    testing::savePicture(
        sheetFor("com.example.an-extremely-long-helper-process-name-that-never-ends.agent"),
        "detail-long-name");
    // Clearing the detail app leaves no sheet selected when the test ends.
    engine->setDetailApp(std::nullopt);
    testing::settle();
}

TEST_F(DetailAndAppsPictures, AppsTabPickerAndAbout) {
    // SettingsNavigation is shared across tests, which is why this test sets the tab back to plan
    // at its end.
    SettingsNavigation::shared().setTab(SettingsTab::apps);
    testing::settle();
    testing::savePicture(*view, "apps-filled");

    AppPicker& picker = *view->appsTab()->picker();
    press(*view->appsTab(), "Add an app to the policy list");
    testing::savePicture(picker, "apps-picker");
    // Typing into the picker's filter field narrows the list before the filtered picture is taken.
    QTest::keyClicks(picker.filter(), "DO");
    testing::settle();
    testing::savePicture(picker, "apps-picker-filtered");
    // Dismisses the picker so that the apps tab is pictured on its own afterwards.
    picker.reject();

    // Emptying the policies through the engine, not the view, gives the tab's empty-list state.
    engine->editSettings([](TollwardSettings& settings) { settings.appPolicies = {}; });
    testing::settle();
    testing::savePicture(*view, "apps-empty");

    SettingsNavigation::shared().setTab(SettingsTab::about);
    testing::settle();
    testing::savePicture(*view, "about");
    press(*view->aboutTab(), "Copy diagnostics");
    testing::savePicture(*view, "about-copied");
    // Restores the shared tab for the tests that follow.
    SettingsNavigation::shared().setTab(SettingsTab::plan);
}

}  // namespace
}  // namespace tollward

/*
 * Drives MenuContent against a TollwardEngine described with an EngineBuilder, and checks what the
 * panel shows and what its buttons do. Each test calls show(), which builds a fresh engine from
 * the shared harness and a fresh panel on it. The test then reads the result as visible texts from
 * top to bottom, as named buttons, or from the engine's settings and event log. Clicks go through
 * press() or QTest and are followed by settle(), so queued rebuilds run before anything is
 * checked. Recording objects capture settings-window opens, quits and opened links.
 */
#include "TollwardUI/MenuBar/MenuContent.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LevelBar.hpp"
#include "TollwardUI/Kit/ToggleSwitch.hpp"
#include "TollwardUI/MenuBar/UsageRow.hpp"
#include "TollwardUI/Settings/AboutPresentation.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::MiB;

// Builds an update-check context with a scripted manifest fetcher; passing it to the builder is
// what makes the panel ask for update-check consent.
UpdateCheckContext updateFeed() {
    return UpdateCheckContext{UpdateChecker(std::make_shared<testing::ScriptedManifestFetcher>(),
                                            "https://tollward.example/tollward/appcast/1.0.json"),
                              "1.0", "6.1.0"};
}

// Five apps, listed from most bytes to fewest. The panel lists the first three and folds the rest
// into one line: 0.5 MiB + 0.25 MiB = 0.75 MiB, printed as "2 more apps · 0.8 MB".
const std::vector<AppUsage> busyApps{{"Dropbox", 12 * MiB, {401}},
                                     {"Safari", 6 * MiB, {402}},
                                     {"Slack", 2 * MiB, {403}},
                                     {"mDNSResponder", MiB / 2, {404}},
                                     {"cloudd", MiB / 4, {405}}};

class MenuContentTests : public ::testing::Test {
protected:
    // Interfaces are named in the harness before any engine is built from it.
    MenuContentTests() { testing::nameInterfaces(harness); }

    // Watching the phone's hotspot with a 10 MiB-a-minute rule and a quarter of the plan used.
    [[nodiscard]] EngineBuilder watching() const {
        EngineBuilder builder;
        builder.running(true)
            .status(testing::hotspot())
            .settings(testing::settingsWithRule(60, 10 * MiB))
            .budget(testing::budgetOf(1000, 250));
        return builder;
    }

    // Replaces the panel and the engine together. The old panel is destroyed first because it
    // holds a reference to the old engine. settle() then runs the queued work, so the first layout
    // is complete before the test reads it.
    void show(const EngineBuilder& builder) {
        content.reset();
        engine = builder.build(harness);
        content = std::make_unique<MenuContent>(*engine, recorded.actions(*engine), network, links);
        content->show();
        testing::settle();
    }

    // Returns the visible texts in top-to-bottom order, the form most assertions compare against.
    [[nodiscard]] QStringList texts() const { return testing::textsTopToBottom(*content); }
    [[nodiscard]] QAbstractButton* button(const QString& name) const {
        return testing::named<QAbstractButton>(*content, name);
    }
    // ASSERT_NE inside a void helper only leaves the helper, and the calling test goes on. A
    // missing button therefore shows up as this failure plus whatever fails after it.
    void press(const QString& name) {
        QAbstractButton* found = button(name);
        ASSERT_NE(found, nullptr);
        QTest::mouseClick(found, Qt::LeftButton);
        testing::settle();
    }

    // Fixes the locale to US English so sizes print as "250.0 MB" and dates as "Mar 18" whatever
    // the machine's locale is.
    testing::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    testing::EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings network;
    testing::RecordingUrlOpener links;
    // Declared last so it is destroyed first, before the engine and the recorders it refers to.
    std::unique_ptr<MenuContent> content;
};

// Fills every section at once and checks the full text list in order. Worked numbers: a 1000 MB
// plan with 250 used leaves "750.0 MB left". 3 * 3600 + 120 seconds prints as "3h 2m". The
// 60-second, 10 MiB rule gives "Last 1min", "limit 10.0 MB" and the peak's "of 10.0 MB".
// triggerCount 2 gives "2 times".
TEST_F(MenuContentTests, EverySectionInItsOrder) {
    TollwardSettings settings = testing::settingsWithRule(60, 10 * MiB);
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
    const Date now = harness.clock.now();
    LivenessStats liveness;
    liveness.totalTollwardedSeconds = 3 * 3600 + 120;
    liveness.triggerCount = 2;
    liveness.recentPeaks = {{"Dropbox", 14 * MiB, "1min", now.adding(-3600)}};
    show(watching()
             .status({true, "en0", "192.168.1.1", "Wi-Fi is marked as metered"})
             .settings(settings)
             .idleTetherInterface("en7")
             .updateCheck(updateFeed())
             .usage(busyApps)
             .suspended({SuspendedApp("Backup", {501}, 0, now)})
             .liveness(liveness));

    // The footer's last text is the app version, read at run time rather than spelled out.
    const QString version = QString::fromStdString(AboutPresentation::appVersion());
    EXPECT_EQ(texts(), (QStringList{
                           "Tollwarding",
                           "Wi-Fi is marked as metered",
                           "Your iPhone is connected, but traffic isn't using it",
                           "iPhone USB is ready, but Linux is still using Wi-Fi.",
                           "Check for updates?",
                           "Once a day this app can ask tollward.example whether a newer version "
                           "exists. It sends only the version number and your Linux version \u2014 "
                           "no account, no usage data, no app names.",
                           "My plan",
                           "This month",
                           "250.0 MB / 1000.0 MB",
                           "750.0 MB left",
                           "\u00B7",
                           "16d to reset",
                           "\u00B7",
                           "runs out Mar 18",
                           "Today",
                           "250.0 MB / 58.8 MB",
                           "\u00B7 over today's pace",
                           "Last 1min",
                           "limit 10.0 MB",
                           "Dropbox",
                           "12.0 MB",
                           "Safari",
                           "6.0 MB",
                           "Slack",
                           "2.0 MB",
                           "2 more apps \u00B7 0.8 MB",
                           "Paused",
                           "Backup",
                           "Peak this week",
                           "Dropbox 14.0 MB",
                           "of 10.0 MB",
                           "2 times",
                           "\u00B7",
                           "tollwarding for 3h 2m",
                           version,
                       }));
}

// Each case checks the header's title and detail line, compares the centre pixel of the status dot
// with the expected colour, and checks that the toggle mirrors the running flag.
TEST_F(MenuContentTests, TheHeaderFollowsTheWatchState) {
    struct Case {
        const char* name;
        bool running;
        MeteredStatus status;
        QString title;
        QColor dot;
    };
    // The stopped state uses the secondary label tone under a default QPalette, so the expected
    // colour follows the application palette.
    const QColor secondary = Labels::tone(Style::Hierarchy::secondary, QPalette());
    const std::vector<Case> cases{
        {"stopped", false, testing::hotspot(), "Off", secondary},
        {"not metered", true, testing::homeWiFi(), "Idle \u00B7 not a metered network",
         Style::colour(Style::Colour::orange)},
        {"on the hotspot", true, testing::hotspot(), "Tollwarding",
         Style::colour(Style::Colour::green)},
    };
    for (const Case& c : cases) {
        show(EngineBuilder().running(c.running).status(c.status));
        EXPECT_EQ(texts().mid(0, 2),
                  (QStringList{c.title, QString::fromStdString(c.status.detail)}))
            << c.name;
        // The dot is a pixmap on a QLabel named statusDot; only its centre pixel is compared.
        const QImage dot = content->findChild<QLabel*>("statusDot")->pixmap().toImage();
        EXPECT_EQ(dot.pixel(dot.width() / 2, dot.height() / 2), c.dot.rgba()) << c.name;
        EXPECT_EQ(content->findChild<ToggleSwitch*>()->isChecked(), c.running) << c.name;
    }
}

// Clicking the switch starts the engine and logs an event whose text contains "started". Clicking
// it again stops the engine and adds exactly one event.
TEST_F(MenuContentTests, TheSwitchStartsAndStopsWatching) {
    show(EngineBuilder().running(false).status(testing::hotspot()));
    auto* toggle = content->findChild<ToggleSwitch*>();
    QTest::mouseClick(toggle, Qt::LeftButton);
    testing::settle();
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(texts().front(), "Tollwarding");
    ASSERT_FALSE(engine->events().empty());
    // front() is the newest event, which the resume tests below also rely on.
    EXPECT_TRUE(engine->events().front().message.find("started") != std::string::npos)
        << engine->events().front().message;
    const std::size_t eventsWhenStarted = engine->events().size();

    QTest::mouseClick(toggle, Qt::LeftButton);
    testing::settle();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(texts().front(), "Off");
    EXPECT_EQ(engine->events().size(), eventsWhenStarted + 1) << "one stop";
}

// Notices appear in turn. While update-check consent is unanswered, the available-update notice
// stays hidden; it appears only after consent is declined. Each answer must persist: the tether
// hint's dismissal lands in stored settings, and declining sets the consent to denied.
TEST_F(MenuContentTests, NoticesGoOnceAnswered) {
    show(watching()
             .status(testing::homeWiFi())
             .idleTetherInterface("en7")
             .updateCheck(updateFeed())
             .availableUpdate({"2.4.1", "https://tollward.example/download"}));
    EXPECT_TRUE(
        testing::showsText(*content, "iPhone USB is ready, but Linux is still using Wi-Fi."));
    EXPECT_TRUE(testing::showsText(*content, "Check for updates?"));
    EXPECT_FALSE(testing::showsText(*content, "Version 2.4.1 is available"))
        << "the unanswered consent comes first";

    press("Don't show again");
    EXPECT_EQ(testing::storedSettings(harness)["tetherHintDismissed"], true);
    EXPECT_FALSE(
        testing::showsText(*content, "Your iPhone is connected, but traffic isn't using it"));

    press("Decline update checks");
    EXPECT_EQ(engine->settings().updateCheckConsent, UpdateCheckConsent::denied);
    EXPECT_FALSE(testing::showsText(*content, "Check for updates?"));
    EXPECT_TRUE(testing::showsText(*content, "Version 2.4.1 is available"));

    // Opening the download page hands its URL to the opener and leaves the notice in place; only
    // Dismiss clears the engine's available update.
    press("Open download page");
    ASSERT_EQ(links.opened.size(), 1u);
    EXPECT_EQ(links.opened[0].toString(), "https://tollward.example/download");
    press("Dismiss update notice");
    EXPECT_FALSE(engine->availableUpdate().has_value());
    EXPECT_FALSE(testing::showsText(*content, "Version 2.4.1 is available"));
    // The budget follows the two header lines directly, so no notice or divider is left between
    // them.
    EXPECT_EQ(texts().mid(2, 1), QStringList{"This month"}) << "no notice and no divider left";
}

// The profile switcher is hidden when there is a single profile and shown once a second exists,
// sitting above the budget section.
TEST_F(MenuContentTests, TheProfileMenuSwitchesPlans) {
    show(watching());
    EXPECT_FALSE(button("Switch plan profile")->isVisibleTo(content.get())) << "one profile";

    TollwardSettings settings = testing::settingsWithRule(60, 10 * MiB);
    settings.profiles.push_back(PlanProfile::makeAdditional("Work & Travel"));
    show(watching().settings(settings));
    ASSERT_TRUE(button("Switch plan profile")->isVisibleTo(content.get()));
    EXPECT_EQ(texts().mid(2, 2), (QStringList{"My plan", "This month"}))
        << "the menu sits above the budget";

    press("Switch plan profile");
    auto* menu = content->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "My plan");
    EXPECT_FALSE(items[0]->icon().isNull()) << "the active profile carries the check mark";
    // Qt treats a single & in action text as a mnemonic marker, so the menu item carries the name
    // with the ampersand doubled.
    EXPECT_EQ(items[1]->text(), "Work && Travel");
    EXPECT_TRUE(items[1]->icon().isNull());

    // Triggering the action switches the active profile. The menu is closed and events are settled
    // before the header is read.
    items[1]->trigger();
    menu->close();
    testing::settle();
    EXPECT_EQ(engine->settings().activeProfile().name, "Work & Travel");
    EXPECT_EQ(texts().mid(2, 1), QStringList{"Work & Travel"});
}

// At most one usage row is expanded: expanding another row collapses the first. The panel keeps
// the expanded app by name across rebuilds.
TEST_F(MenuContentTests, OneUsageRowExpandsAtATimeAndDetailsOpenTheSheet) {
    show(watching().usage(busyApps));
    // Collects the apps whose row toggle currently offers "Collapse", which are the expanded rows.
    const auto expanded = [this] {
        std::vector<std::string> apps;
        for (const UsageRow* row : content->findChildren<UsageRow*>()) {
            if (row->toggleButton()->accessibleName().startsWith("Collapse")) {
                apps.push_back(row->app());
            }
        }
        return apps;
    };
    press("Explain Dropbox");
    EXPECT_EQ(expanded(), std::vector<std::string>{"Dropbox"});
    EXPECT_EQ(content->expandedApp(), "Dropbox");
    press("Explain Safari");
    EXPECT_EQ(expanded(), std::vector<std::string>{"Safari"});
    press("Collapse Safari");
    EXPECT_TRUE(expanded().empty());

    // The choice outlives the app's absence from the list.
    press("Explain Slack");
    // With only Dropbox sampled, Slack's row is gone; restoring the full list must show Slack
    // expanded again.
    EngineTestAccess::setUsage(*engine, {busyApps[0]});
    testing::settle();
    EXPECT_TRUE(expanded().empty());
    EngineTestAccess::setUsage(*engine, busyApps);
    testing::settle();
    EXPECT_EQ(expanded(), std::vector<std::string>{"Slack"});

    press("Open details for Slack");
    // The details button passes its app's name to the settings opener.
    EXPECT_EQ(recorded.settingsOpened, (std::vector<std::optional<std::string>>{"Slack"}))
        << "the detail app is set before the window opens";
}

// Once the clock passes the snooze's end, the marker must vanish on rebuild even though the engine
// still lists the snooze, because no tick has run to remove it.
TEST_F(MenuContentTests, AnEndedSnoozeShowsNoMarker) {
    // Not running, so no tick drops the snooze: it stays in the engine until the next one,
    // and the panel may be opened meanwhile.
    show(watching().running(false).usage(busyApps));
    engine->snooze("Safari", 1.5);
    testing::settle();
    EXPECT_TRUE(testing::showsText(*content, "zzz 1m"));
    // Moves the clock beyond the snooze's end before rebuilding. The ASSERT confirms the entry is
    // still in snoozedUntil, so hiding the marker depends on the panel comparing against the
    // clock.
    harness.advance(100);
    content->rebuild();
    ASSERT_TRUE(engine->snoozedUntil().contains("Safari"));
    for (const QString& text : testing::visibleTexts(*content)) {
        EXPECT_FALSE(text.startsWith("zzz")) << text.toStdString();
    }
}

// Paused apps are listed in suspension order. Resuming one logs it with the snooze length from the
// settings. Resume all reports how many apps it resumed: 1 here, since Backup is already gone. The
// section disappears with the last app.
TEST_F(MenuContentTests, PausedAppsResumeOneByOneOrAll) {
    const Date now = harness.clock.now();
    show(watching().suspended(
        {SuspendedApp("Backup", {501}, 0, now), SuspendedApp("Sync", {502}, 0, now.adding(1))}));
    EXPECT_EQ(texts().mid(texts().indexOf("Paused"), 3), (QStringList{"Paused", "Backup", "Sync"}));

    press("Resume Backup");
    EXPECT_EQ(engine->events().front().message, "Resumed Backup \u00B7 snoozed 15min")
        << "with the settings' snooze";
    EXPECT_FALSE(testing::showsText(*content, "Backup"));

    press("Resume all");
    EXPECT_EQ(engine->events().front().message, "Resumed all (1)");
    EXPECT_FALSE(testing::showsText(*content, "Paused")) << "the section goes with the last one";
}

// With every rule disabled there is no primary rule. The list falls back to a one-minute window
// with no limit line, the peak reads "of 0.0 MB", and the level bar stays empty at fraction 0.
TEST_F(MenuContentTests, WithoutAnEnabledRuleTheListAndWatchTimeUseOneMinuteAndNoLimit) {
    TollwardSettings settings;
    auto rules = settings.rules();
    for (auto& rule : rules) {
        rule.enabled = false;
    }
    settings.setRules(rules);
    LivenessStats liveness;
    liveness.recentPeaks = {{"Dropbox", 3 * MiB, "1min", harness.clock.now()}};
    show(watching().settings(settings).usage(busyApps).liveness(liveness));
    EXPECT_EQ(content->primaryRule(), std::nullopt);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("Last 1min"));
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                             [](const QString& text) { return text.startsWith("limit"); }));
    EXPECT_TRUE(shown.contains("of 0.0 MB"));
    EXPECT_EQ(content->findChild<UsageRow*>()->findChild<LevelBar*>()->fraction(), 0.0);
}

// Open settings passes no app name, unlike a row's details button, and the recorder counts each
// Quit.
TEST_F(MenuContentTests, TheFooterHandsOverToTheProgram) {
    show(watching());
    press("Open settings");
    EXPECT_EQ(recorded.settingsOpened, (std::vector<std::optional<std::string>>{std::nullopt}));
    press("Quit Tollward");
    EXPECT_EQ(recorded.quits, 1);
}

// A button of a row whose click changes the engine, in a panel that rebuilds its rows from the
// engine: the rebuild waits until the click has been handled, and comes once (the sanitizer
// build catches a use after free).
TEST_F(MenuContentTests, ARowButtonThatChangesTheEngineRebuildsThePanelOnceAfterItsClick) {
    // QPointer turns null when its button is deleted, so the test can tell which buttons the
    // rebuild removed or kept without touching freed memory.
    show(watching().usage(busyApps).suspended(
        {SuspendedApp("Backup", {501}, 0, harness.clock.now())}));
    QSignalSpy rebuilds(content.get(), &MenuContent::rebuilt);
    QPointer<QAbstractButton> resume = button("Resume Backup");
    QPointer<QAbstractButton> explain = button("Explain Dropbox");
    ASSERT_TRUE(resume && explain);

    // Right after the click nothing has rebuilt yet; the rebuild is queued and runs on settle().
    QTest::mouseClick(resume, Qt::LeftButton);
    EXPECT_TRUE(resume) << "not deleted inside its own click";
    EXPECT_EQ(rebuilds.count(), 0);
    testing::settle();
    EXPECT_EQ(rebuilds.count(), 1) << "the resume changed several fields: one rebuild";
    EXPECT_FALSE(resume) << "its app is no longer paused";
    EXPECT_TRUE(explain) << "a row still shown is kept";

    QTest::mouseClick(explain, Qt::LeftButton);
    testing::settle();
    EXPECT_EQ(rebuilds.count(), 2);
    // The same button object is reused, now labelled "Collapse Dropbox", rather than replaced.
    EXPECT_EQ(button("Collapse Dropbox"), explain.data()) << "refilled in place";
}

// A slow click, or a button reached with Tab and pressed with Space, may straddle a sampling
// pass: the button under the pointer or holding the focus is still there when the pass has
// been shown, and acts.
TEST_F(MenuContentTests, AButtonActsWhenAnEngineChangeArrivesBetweenPressAndRelease) {
    // Each case pairs a button with a check that its action took effect.
    struct Case {
        QString button;
        std::function<bool()> acted;
    };
    // Checks the newest event, after first guarding against an empty log.
    const auto firstEvent = [this](const std::string& message) {
        return !engine->events().empty() && engine->events().front().message == message;
    };
    const std::vector<Case> cases{
        {"Explain Dropbox", [this] { return content->expandedApp() == "Dropbox"; }},
        {"Open details for Safari",
         [this] {
             return recorded.settingsOpened == std::vector<std::optional<std::string>>{"Safari"};
         }},
        {"Resume Backup", [&] { return firstEvent("Resumed Backup \u00B7 snoozed 15min"); }},
        {"Resume all", [&] { return firstEvent("Resumed all (2)"); }},
    };
    // The sampling pass raises Dropbox from 12 to 13 MiB, so "13.0 MB" on screen proves the pass
    // was applied between press and release.
    std::vector<AppUsage> sampled = busyApps;
    sampled[0].bytes += MiB;
    const Date now = harness.clock.now();
    // Safari is expanded first so that its Open details button is on show. The window is then
    // activated so keyboard focus can land in it.
    const auto showPanel = [&] {
        recorded.settingsOpened.clear();
        show(watching().usage(busyApps).suspended({SuspendedApp("Backup", {501}, 0, now),
                                                   SuspendedApp("Sync", {502}, 0, now.adding(1))}));
        press("Explain Safari");
        content->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(content.get()));
    };
    const auto samplingPass = [&] {
        EngineTestAccess::setUsage(*engine, sampled);
        testing::settle();
        ASSERT_TRUE(testing::showsText(*content, "13.0 MB")) << "the pass was shown";
    };
    for (const Case& c : cases) {
        showPanel();
        QAbstractButton* target = button(c.button);
        ASSERT_NE(target, nullptr) << c.button.toStdString();
        // Press and release are sent to the window at the same point, the button's centre, with
        // the sampling pass between them.
        const QPoint at = target->mapTo(content.get(), target->rect().center());
        QTest::mousePress(content->windowHandle(), Qt::LeftButton, {}, at);
        samplingPass();
        QTest::mouseRelease(content->windowHandle(), Qt::LeftButton, {}, at);
        testing::settle();
        EXPECT_TRUE(c.acted()) << "clicked: " << c.button.toStdString();

        // The second half of each case reaches the same button by Tab focus and presses Space
        // after a pass.
        showPanel();
        QPointer<QAbstractButton> focused = button(c.button);
        focused->setFocus(Qt::TabFocusReason);
        samplingPass();
        // The button must survive the pass and keep its focus, or the Space would reach nothing.
        ASSERT_TRUE(focused) << c.button.toStdString();
        EXPECT_TRUE(focused->hasFocus()) << c.button.toStdString();
        QTest::keyClick(focused, Qt::Key_Space);
        testing::settle();
        EXPECT_TRUE(c.acted()) << "Space: " << c.button.toStdString();
    }
}

}  // namespace
}  // namespace tollward

#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyRow.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Settings/RulesTab.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "tests/TollwardUI/KeyboardStep.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/PointerClick.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

const QString emptyTitle = "Every app follows the global rules";

class AppPolicyEditorTest : public ::testing::Test {
protected:
    void build(const std::map<std::string, AppPolicy>& policies) {
        TollwardSettings settings;
        settings.appPolicies = AppPolicyTable(policies);
        editor.reset();
        engine = EngineBuilder().settings(settings).build(harness);
    }
    void open(const std::map<std::string, AppPolicy>& policies = {}) {
        build(policies);
        editor = std::make_unique<AppPolicyEditor>(*engine);
        editor->resize(520, 440);
        editor->show();
        testing::settle();
    }
    // Apps seen using data, one ledger bucket a minute ago.
    void see(const std::vector<AppUsage>& apps) {
        EngineTestAccess::recordUsage(*engine, harness.clock.now().adding(-60), apps);
    }
    std::vector<std::string> listed() { return listedIn(*editor); }
    static std::vector<std::string> listedIn(const AppPolicyEditor& tab) {
        std::vector<std::string> apps;
        for (const AppPolicyRow* row : tab.rows()) {
            apps.push_back(row->app());
        }
        return apps;
    }
    Json::Value storedPolicies() { return testing::storedSettings(harness)["appPolicies"]; }
    // App001 to App012, blocked.
    static std::map<std::string, AppPolicy> twelveBlocked() {
        std::map<std::string, AppPolicy> apps;
        for (int app = 1; app <= 12; ++app) {
            apps[QString("App%1").arg(app, 3, 10, QChar('0')).toStdString()] = AppPolicy::always;
        }
        return apps;
    }
    // The apps as settings.json stores them, all blocked.
    static Json::Value storedAlways(const std::map<std::string, AppPolicy>& apps) {
        Json::Value stored = Json::Value::object();
        for (const auto& [app, policy] : apps) {
            stored[app] = "always";
        }
        return stored;
    }
    static void choose(QComboBox* box, const QString& text) {
        ASSERT_NE(box, nullptr);
        const int index = box->findText(text);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    AppPicker& openPicker() {
        named<QPushButton>(*editor, "Add an app to the policy list")->click();
        testing::settle();
        return *editor->picker();
    }
    // The apps the picker offers, top to bottom.
    std::vector<std::string> offered() {
        const QString prefix = "Never limit ";
        AppPicker* picker = editor->picker();
        std::vector<const QPushButton*> buttons;
        for (const QPushButton* button : picker->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(picker) && button->accessibleName().startsWith(prefix)) {
                buttons.push_back(button);
            }
        }
        std::stable_sort(buttons.begin(), buttons.end(), [picker](const auto* a, const auto* b) {
            return a->mapTo(picker, QPoint()).y() < b->mapTo(picker, QPoint()).y();
        });
        std::vector<std::string> apps;
        for (const QPushButton* button : buttons) {
            apps.push_back(button->accessibleName().mid(prefix.size()).toStdString());
        }
        return apps;
    }

    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<AppPolicyEditor> editor;
};

TEST_F(AppPolicyEditorTest, ListsBlockedAndNeverLimitedAppsTogetherInOrder) {
    open();
    EXPECT_TRUE(testing::showsText(*editor, emptyTitle));
    EXPECT_TRUE(listed().empty());

    open({{"node", AppPolicy::never}, {"Docker", AppPolicy::always}, {"brew", AppPolicy::always}});
    EXPECT_FALSE(testing::showsText(*editor, emptyTitle));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Docker", "brew", "node"}));
    EXPECT_EQ(named<QComboBox>(*editor, "Policy for Docker")->currentText(), "Block");
    EXPECT_EQ(named<QComboBox>(*editor, "Policy for node")->currentText(), "Never");
}

TEST_F(AppPolicyEditorTest, ARowChangesOrRemovesItsAppAfterTheClickIsHandled) {
    open({{"node", AppPolicy::never}, {"Docker", AppPolicy::always}, {"brew", AppPolicy::always}});
    choose(named<QComboBox>(*editor, "Policy for Docker"), "Never");
    testing::settle();
    EXPECT_EQ(storedPolicies()["Docker"], "never");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Docker", "brew", "node"}));

    // The row whose button was pressed stays until the click has returned.
    QPointer<AppPolicyRow> node = editor->rows()[2];
    named<QToolButton>(*editor, "Remove node")->click();
    EXPECT_FALSE(node.isNull());
    EXPECT_FALSE(storedPolicies().contains("node"));
    testing::settle();
    EXPECT_TRUE(node.isNull());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Docker", "brew"}));

    // "Global" keeps the row, showing it, until the tab is left.
    QPointer<AppPolicyRow> brew = editor->rows()[1];
    choose(named<QComboBox>(*editor, "Policy for brew"), "Global");
    testing::settle();
    EXPECT_EQ(storedPolicies(), Json::Value({{"Docker", "never"}}));
    EXPECT_FALSE(brew.isNull());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Docker", "brew"}));
    editor->hide();
    testing::settle();
    editor->show();
    EXPECT_EQ(listed(), std::vector<std::string>{"Docker"});

    named<QToolButton>(*editor, "Remove Docker")->click();
    testing::settle();
    EXPECT_EQ(storedPolicies(), Json::Value::object());
    EXPECT_TRUE(testing::showsText(*editor, emptyTitle));
}

TEST_F(AppPolicyEditorTest, RowsActOnTheirOwnAppWhenTheListMovedUnderThem) {
    open({{"node", AppPolicy::never}, {"Docker", AppPolicy::always}, {"brew", AppPolicy::always}});
    // Another view removes the first app; before this list rebuilds, rows are pressed.
    engine->editSettings([](TollwardSettings& settings) { settings.appPolicies.remove("Docker"); });
    choose(named<QComboBox>(*editor, "Policy for brew"), "Never");
    named<QToolButton>(*editor, "Remove node")->click();
    testing::settle();
    EXPECT_EQ(storedPolicies(), Json::Value({{"brew", "never"}}));
    EXPECT_EQ(listed(), std::vector<std::string>{"brew"});
}

// With the keyboard alone, apps removed one after another: the focus goes to the same button of
// the app that takes its place, of the one before when it was the last, to "Add app…" once the
// list is empty, and Tab goes on from there. An app set to follow the global rules elsewhere
// leaves the same way.
TEST_F(AppPolicyEditorTest, TheKeyboardStaysInTheListAsAppsLeaveIt) {
    open({{"node", AppPolicy::never}, {"Docker", AppPolicy::always}, {"brew", AppPolicy::always}});
    testing::take(*editor, {"Remove Docker", Qt::Key_Space, "Remove brew", "Details for node"},
                  "apps-tab-focus-after-remove");
    testing::tabTo(*editor, named<QComboBox>(*editor, "Policy for node"));
    engine->editSettings([](TollwardSettings& settings) { settings.appPolicies.remove("node"); });
    testing::settle();
    EXPECT_EQ(testing::focusedName(), "Policy for brew");
    testing::take(*editor, {"Remove brew", Qt::Key_Space, "Add an app to the policy list",
                            "Block common development tools on hotspot"});
    EXPECT_EQ(storedPolicies(), Json::Value::object());
}

// A key changes only the app whose row has the keyboard. "Global", on the way between Never and
// Block, takes the app off the list, but its row stays, showing it, while the focus is in it, so
// a second arrow key goes on to the far end for the same app; Tab goes on from it down the list,
// the row staying until the tab is left.
TEST_F(AppPolicyEditorTest, ArrowKeysChangeOnlyTheAppWhoseRowHasTheFocus) {
    struct Case {
        QString app;
        Qt::Key key;  // from its policy through "Global" to the other end
        QString end;
        Json::Value stored;
        QString next;  // the app listed below it
    };
    const std::vector<Case> cases{
        {"Backblaze", Qt::Key_Up, "Never",
         Json::Value::object({{"Backblaze", "never"},
                              {"Dropbox", "always"},
                              {"Slack", "never"},
                              {"Zoom", "never"}}),
         "Dropbox"},
        {"Slack", Qt::Key_Down, "Block",
         Json::Value::object({{"Backblaze", "always"},
                              {"Dropbox", "always"},
                              {"Slack", "always"},
                              {"Zoom", "never"}}),
         "Zoom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app.toStdString());
        open({{"Backblaze", AppPolicy::always},
              {"Dropbox", AppPolicy::always},
              {"Slack", AppPolicy::never},
              {"Zoom", AppPolicy::never}});
        const std::vector<std::string> all = listed();
        const QPointer<QComboBox> policy = named<QComboBox>(*editor, "Policy for " + c.app);
        testing::tabTo(*editor, policy);
        const auto arrow = [&](Qt::Key key, const QString& shown) {
            testing::press(*editor, key);
            testing::settle();
            EXPECT_EQ(testing::focusedName(), "Policy for " + c.app);
            EXPECT_EQ(listed(), all);
            ASSERT_TRUE(policy) << "its row left the list";
            EXPECT_EQ(policy->currentText(), shown);
        };
        arrow(c.key, "Global");
        if (c.key == Qt::Key_Up) {
            testing::savePicture(*editor, "apps-tab-global-while-focused");
        }
        arrow(c.key, c.end);
        EXPECT_EQ(storedPolicies(), c.stored);

        // Back to "Global", then on with Tab, through its own controls and down the list.
        arrow(c.key == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up, "Global");
        for (const QString& next :
             {"Remove " + c.app, "Details for " + c.next, "Policy for " + c.next}) {
            testing::pressTab(*editor);
            testing::settle();
            EXPECT_EQ(testing::focusedName(), next);
            EXPECT_EQ(listed(), all);
        }
        Json::Value stored = c.stored;
        stored.erase(c.app.toStdString());
        EXPECT_EQ(storedPolicies(), stored);
    }
}

// The row its own drop-down took off the list goes once its tab or its window is left, and at
// once by Remove or by a change made elsewhere, the focus then going to the row below as when
// any app leaves.
TEST_F(AppPolicyEditorTest, ARowKeptShowingGlobalGoesOnceItsTabOrWindowIsLeft) {
    struct Way {
        const char* name;
        std::function<void(SettingsView&)> leave;
        QString focused;  // empty: anywhere
    };
    const auto control = [](SettingsView& view, const QString& name) {
        return named<QWidget>(*view.appsTab(), name);
    };
    const std::vector<Way> ways{
        {"another tab",
         [](SettingsView& view) { view.tabs()->setCurrentWidget(view.rulesTab()); },
         {}},
        {"the window hidden", [](SettingsView& view) { view.hide(); }, {}},
        {"the window minimized", [](SettingsView& view) { view.showMinimized(); }, {}},
        {"Remove",
         [](SettingsView& view) {
             testing::pressTab(view);
             testing::press(view, Qt::Key_Space);
         },
         "Remove Zoom"},
        {"changed elsewhere",
         [this](SettingsView& /*view*/) {
             engine->editSettings([](TollwardSettings& settings) {
                 settings.setPolicy(AppPolicy::always, "Slack");
             });
             testing::settle();
             engine->editSettings(
                 [](TollwardSettings& settings) { settings.appPolicies.remove("Slack"); });
         },
         "Policy for Zoom"},
    };
    SettingsNavigation::shared().setTab(SettingsTab::apps);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        build({{"Backblaze", AppPolicy::always},
               {"Slack", AppPolicy::never},
               {"Zoom", AppPolicy::never}});
        testing::RecordingUrlOpener links;
        SettingsView view(*engine, links);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        testing::tabTo(view, control(view, "Policy for Slack"));
        testing::press(view, Qt::Key_Down);
        testing::settle();
        ASSERT_EQ(listedIn(*view.appsTab()).size(), 3U);

        way.leave(view);
        testing::settle();
        if (!way.focused.isEmpty()) {
            EXPECT_EQ(testing::focusedName(), way.focused);
        }
        view.showNormal();
        view.tabs()->setCurrentWidget(view.appsTab());
        testing::settle();
        EXPECT_EQ(listedIn(*view.appsTab()), (std::vector<std::string>{"Backblaze", "Zoom"}));
        EXPECT_EQ(storedPolicies(), Json::Value({{"Backblaze", "always"}, {"Zoom", "never"}}));
    }
    SettingsNavigation::shared().setTab(SettingsTab::plan);
}

// Right after an app is set to "Global" by its own drop-down, by keys or by a pick in its popup,
// one click on a button of a lower row acts on that row: nothing in the list moves between the
// press and the release, while the event loop runs in between as it does under a person's hand.
TEST_F(AppPolicyEditorTest, AClickActsOnTheRowItWasPressedOnAfterARowWentGlobal) {
    struct Case {
        const char* name;
        bool byMouse;
        QString button;
    };
    const std::vector<Case> cases{
        {"keys, Remove", false, "Remove App004"},
        {"popup, Remove", true, "Remove App004"},
        {"keys, Details", false, "Details for App004"},
        {"popup, Details", true, "Details for App004"},
    };
    const std::map<std::string, AppPolicy> twelve = twelveBlocked();
    Json::Value stored = storedAlways(twelve);
    stored.erase("App002");
    SettingsNavigation::shared().setTab(SettingsTab::apps);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(twelve);
        testing::RecordingUrlOpener links;
        SettingsView view(*engine, links);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        const QPointer<QComboBox> policy = named<QComboBox>(*view.appsTab(), "Policy for App002");
        if (c.byMouse) {
            // The press opens the list, the pointer goes to the entry, and a click there picks it.
            QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                              testing::centreIn(view, *policy));
            QAbstractItemView* items = policy->view();
            ASSERT_TRUE(items->isVisible());
            QWidget& popup = *items->window();
            const QPoint global = items->viewport()->mapTo(
                &popup,
                items->visualRect(items->model()->index(policy->findText("Global"), 0)).center());
            QTest::mouseMove(popup.windowHandle(), global);
            QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, global);
        } else {
            testing::tabTo(view, policy);
            testing::press(view, Qt::Key_Up);
        }
        testing::settle();
        ASSERT_EQ(policy->currentText(), "Global");

        // The click moves the focus out of the row, which stays, showing "Global".
        testing::clickHeld(view,
                           testing::centreIn(view, *named<QToolButton>(*view.appsTab(), c.button)));
        testing::settle();
        Json::Value left = stored;
        if (c.button.startsWith("Remove")) {
            left.erase("App004");
        } else {
            EXPECT_TRUE(view.detailSheet()->isVisible());
            EXPECT_EQ(view.detailSheet()->app(), "App004");
        }
        EXPECT_EQ(storedPolicies(), left);
        EXPECT_TRUE(policy && policy->currentText() == "Global") << "App002's row left";
    }
    SettingsNavigation::shared().setTab(SettingsTab::plan);
}

// Shown again after it was closed or minimized, the window draws the focus frame wherever the
// keyboard focus is, so no key changes a setting through a control that does not show it: the
// focus is where the user left it while that control is there, else on the tab bar; a kept row
// that left meanwhile gave it to nothing in the list.
TEST_F(AppPolicyEditorTest, AWindowShownAgainShowsWhereTheKeyboardIs) {
    struct Way {
        const char* name;
        std::function<void(SettingsView&)> hide;
        std::function<void(SettingsView&)> show;
    };
    const std::vector<Way> ways{
        {"closed", [](SettingsView& view) { view.close(); },
         [](SettingsView& view) { view.show(); }},
        {"minimized", [](SettingsView& view) { view.showMinimized(); },
         [](SettingsView& view) { view.showNormal(); }},
    };
    std::map<std::string, AppPolicy> twelve;
    for (int app = 1; app <= 12; ++app) {
        twelve[QString("App%1").arg(app, 3, 10, QChar('0')).toStdString()] = AppPolicy::never;
    }
    SettingsNavigation::shared().setTab(SettingsTab::apps);
    const auto showAgain = [](SettingsView& view, const Way& way) {
        way.hide(view);
        // Meanwhile the user is in another window.
        QWidget elsewhere;
        elsewhere.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        testing::settle();
        way.show(view);
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        testing::settle();
    };

    testing::RecordingUrlOpener links;

    // One after the other in one window: a row kept showing "Global" had the focus.
    build(twelve);
    {
        SettingsView view(*engine, links);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        for (const auto& [way, app] :
             {std::pair{ways[0], "App002"}, std::pair{ways[1], "App005"}}) {
            SCOPED_TRACE(way.name);
            testing::tabTo(view, named<QComboBox>(*view.appsTab(), QString("Policy for ") + app));
            testing::press(view, Qt::Key_Down);
            testing::settle();
            showAgain(view, way);
            EXPECT_EQ(QApplication::focusWidget(), view.tabs()->tabBar())
                << testing::focusedName().toStdString();
            EXPECT_TRUE(testing::drawsFocusFrame(*view.tabs()->tabBar()));
            const Json::Value stored = storedPolicies();
            testing::press(view, Qt::Key_Down);
            testing::settle();
            EXPECT_EQ(storedPolicies(), stored);
        }
        testing::savePicture(view, "apps-tab-shown-again");
    }

    // In a window where only the pointer moved the focus.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        build(twelve);
        SettingsView pointed(*engine, links);
        pointed.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&pointed));
        auto* policy = named<QComboBox>(*pointed.appsTab(), "Policy for App007");
        policy->setFocus(Qt::MouseFocusReason);
        showAgain(pointed, way);
        EXPECT_TRUE(testing::drawsFocusFrame(*policy)) << testing::focusedName().toStdString();
    }
    SettingsNavigation::shared().setTab(SettingsTab::plan);
}

TEST_F(AppPolicyEditorTest, CommonDevToolsKeepEntriesThatExist) {
    open({{"git", AppPolicy::never}});
    QPushButton* devTools =
        named<QPushButton>(*editor, "Block common development tools on hotspot");
    ASSERT_NE(devTools, nullptr);
    EXPECT_EQ(devTools->text(), "Add common dev tools");
    devTools->click();
    testing::settle();
    const Json::Value stored = testing::storedSettings(harness);
    EXPECT_EQ(stored["appPolicies"].size(), 13U);
    EXPECT_EQ(stored["appPolicies"]["git"], "never");
    for (const char* tool : {"Xcode", "Docker", "Docker Desktop", "npm", "node", "pod", "flutter",
                             "dart", "brew", "gradle", "cargo", "go"}) {
        EXPECT_EQ(stored["appPolicies"][tool], "always") << tool;
    }
    EXPECT_EQ(stored["presetSeededApps"].size(), 12U);
    EXPECT_EQ(listed().size(), 13U);
    EXPECT_EQ(named<QComboBox>(*editor, "Policy for go")->currentText(), "Block");

    // Again: nothing new, but saved all the same.
    testing::forgetSavedSettings(harness);
    devTools->click();
    testing::settle();
    EXPECT_EQ(testing::storedSettings(harness)["appPolicies"], stored["appPolicies"]);
}

TEST_F(AppPolicyEditorTest, ThePickerOffersTheFortyBiggestAndFiltersThem) {
    open();
    std::vector<AppUsage> apps;
    for (int index = 0; index < 47; ++index) {
        apps.push_back({"tool-" + std::to_string(index), 1'000'000 - 1000ULL * index, {}});
    }
    apps.push_back({"Docker", 5'000'000, {}});
    apps.push_back({"Docker Desktop", 4'000'000, {}});
    apps.push_back({"dart", 3'000'000, {}});
    // The smallest of 50: beyond the forty.
    apps.push_back({"docker-credential-helper", 10, {}});
    see(apps);

    AppPicker& picker = openPicker();
    ASSERT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.size(), QSize(460, 380));
    const auto all = offered();
    ASSERT_EQ(all.size(), 40U);
    EXPECT_EQ(all.front(), "Docker");
    EXPECT_EQ(all.back(), "tool-36");
    EXPECT_TRUE(testing::showsText(picker, "4.8 MB"));

    QTest::keyClicks(picker.filter(), "DOCK");
    testing::settle();
    EXPECT_EQ(offered(), (std::vector<std::string>{"Docker", "Docker Desktop"}));
    QTest::keyClick(picker.filter(), Qt::Key_K);
    testing::settle();
    EXPECT_TRUE(offered().empty());

    // Each opening starts over with an empty filter.
    picker.reject();
    openPicker();
    EXPECT_TRUE(picker.filter()->text().isEmpty());
    EXPECT_EQ(offered().size(), 40U);
}

TEST_F(AppPolicyEditorTest, AChoiceInThePickerSetsThePolicyAndCloses) {
    open({{"Dropbox", AppPolicy::never}});
    see({{"Dropbox", 3'000'000, {}}, {"zoom.us", 2'000'000, {}}});

    AppPicker& picker = openPicker();
    // An app with a policy is offered too; Block turns never into always.
    named<QPushButton>(picker, "Always block Dropbox on hotspot")->click();
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(storedPolicies(), Json::Value({{"Dropbox", "always"}}));

    openPicker();
    named<QPushButton>(picker, "Never limit zoom.us")->click();
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(storedPolicies()["zoom.us"], "never");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Dropbox", "zoom.us"}));
}

// A sampling pass may arrive while a button is held down or holds the keyboard focus: the
// row stays, and the button still acts. A new app waits for the end of a held press.
TEST_F(AppPolicyEditorTest, APickerButtonActsWhenUsageChangesBetweenPressAndRelease) {
    open();
    const std::vector<AppUsage> apps{{"Dropbox", 3'000'000, {}}, {"zoom.us", 2'000'000, {}}};
    see(apps);
    const auto samplingPass = [this, &apps](const std::vector<std::string>& shown) {
        see({{"Slack", 1'000, {}}});
        EngineTestAccess::setUsage(*engine, apps);
        testing::settle();
        ASSERT_EQ(offered(), shown);
    };

    AppPicker* picker = &openPicker();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QPushButton* never = named<QPushButton>(*picker, "Never limit zoom.us");
    const QPoint at = never->mapTo(picker, never->rect().center());
    QTest::mousePress(picker->windowHandle(), Qt::LeftButton, {}, at);
    samplingPass({"Dropbox", "zoom.us"});
    QTest::mouseRelease(picker->windowHandle(), Qt::LeftButton, {}, at);
    testing::settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(engine->settings().appPolicies.policy("zoom.us"), AppPolicy::never);

    picker = &openPicker();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QPointer<QPushButton> block = named<QPushButton>(*picker, "Always block Dropbox on hotspot");
    block->setFocus(Qt::TabFocusReason);
    samplingPass({"Dropbox", "zoom.us", "Slack"});
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->hasFocus());
    QTest::keyClick(block, Qt::Key_Space);
    testing::settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(engine->settings().appPolicies.policy("Dropbox"), AppPolicy::always);
}

// A pass may swap two rows while a button is held down on one: the rows keep their places until
// no button is held, wherever the last one is let go, so the release acts on the app pressed on;
// then they take the new order.
TEST_F(AppPolicyEditorTest, PickerRowsKeepTheirPlacesWhileAButtonIsHeldOnThem) {
    open();
    see({{"Dropbox", 3'000'000, {}}, {"zoom.us", 2'000'000, {}}});
    // `app` used 4 MB more.
    const auto pass = [this](const std::string& app) {
        const std::vector<AppUsage> moved{{app, 4'000'000, {}}};
        see(moved);
        EngineTestAccess::setUsage(*engine, moved);
        testing::settle();
    };
    const auto blockOfFirstRow = [this] {
        const QString app = QString::fromStdString(offered().front());
        return named<QPushButton>(*editor->picker(), "Always block " + app + " on hotspot");
    };
    AppPicker* picker = &openPicker();
    QWindow* handle = picker->windowHandle();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));

    const QPoint onRow = testing::centreIn(*picker, *blockOfFirstRow());
    QTest::mousePress(handle, Qt::LeftButton, {}, onRow);
    pass("zoom.us");
    EXPECT_EQ(offered(), (std::vector<std::string>{"Dropbox", "zoom.us"})) << "held in place";
    EXPECT_TRUE(testing::showsText(*picker, "5.7 MB")) << "the bytes follow the pass";
    testing::savePicture(*picker, QStringLiteral("app-picker-held-press"));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onRow);
    testing::settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(storedPolicies(), Json::Value({{"Dropbox", "always"}}));

    picker = &openPicker();
    ASSERT_EQ(offered(), (std::vector<std::string>{"zoom.us", "Dropbox"}));
    // Let go off the rows, on the filter field, then off the window: nothing is chosen.
    for (const QPoint offRows : {testing::centreIn(*picker, *picker->filter()), QPoint(-20, -20)}) {
        const std::vector<std::string> before = offered();
        QTest::mousePress(handle, Qt::LeftButton, {},
                          testing::centreIn(*picker, *blockOfFirstRow()));
        pass(before.back());
        EXPECT_EQ(offered(), before) << "held in place";
        QTest::mouseMove(handle, offRows);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, offRows);
        testing::settle();
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(offered(), std::vector<std::string>(before.rbegin(), before.rend()));
    }
    EXPECT_EQ(storedPolicies(), Json::Value({{"Dropbox", "always"}}));

    // A press the picker's closing cut short holds nothing back.
    QTest::mousePress(handle, Qt::LeftButton, {}, onRow);
    QTest::keyClick(picker, Qt::Key_Escape);
    ASSERT_FALSE(picker->isVisible());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, onRow);
    picker = &openPicker();
    const std::vector<std::string> before = offered();
    pass(before.back());
    EXPECT_EQ(offered(), std::vector<std::string>(before.rbegin(), before.rend()));
}

// A double click on a button acts once, on the button pressed first: never on the row that
// moved up under the pointer, nor on the row beneath the picker that the first click closed.
TEST_F(AppPolicyEditorTest, ADoubleClickActsOnceOnTheButtonPressedFirst) {
    open(twelveBlocked());
    // Short enough that the list scrolls with one app fewer too, as in the settings window.
    editor->resize(520, 360);
    Json::Value stored = storedAlways(twelveBlocked());
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    testing::doubleClick(*editor,
                         testing::centreIn(*editor, *named<QToolButton>(*editor, "Remove App004")));
    stored.erase("App004");
    EXPECT_EQ(storedPolicies(), stored);

    see({{"zoom.us", 2'000'000, {}}});
    AppPicker& picker = openPicker();
    const QPushButton* never = named<QPushButton>(picker, "Never limit zoom.us");
    const QToolButton* remove = named<QToolButton>(*editor, "Remove App006");
    const QPoint beneath = remove->mapToGlobal(remove->rect().center());
    picker.move(picker.pos() + beneath - never->mapToGlobal(never->rect().center()));
    testing::settle();
    ASSERT_EQ(never->mapToGlobal(never->rect().center()), beneath);
    testing::doubleClick(picker, testing::centreIn(picker, *never));
    EXPECT_FALSE(picker.isVisible());
    stored["zoom.us"] = "never";
    EXPECT_EQ(storedPolicies(), stored);
}

TEST_F(AppPolicyEditorTest, AddingTheFirstAppReplacesTheEmptyState) {
    open();
    see({{"zoom.us", 2'000'000, {}}});
    named<QPushButton>(openPicker(), "Never limit zoom.us")->click();
    testing::settle();
    EXPECT_FALSE(testing::showsText(*editor, emptyTitle));
    EXPECT_EQ(listed(), std::vector<std::string>{"zoom.us"});
}

TEST_F(AppPolicyEditorTest, CancelAndEscapeChangeNothing) {
    open({{"Dropbox", AppPolicy::never}});
    see({{"Dropbox", 3'000'000, {}}});
    testing::forgetSavedSettings(harness);
    named<QPushButton>(openPicker(), "Cancel")->click();
    testing::settle();
    EXPECT_FALSE(editor->picker()->isVisible());
    QTest::keyClick(&openPicker(), Qt::Key_Escape);
    testing::settle();
    EXPECT_FALSE(editor->picker()->isVisible());
    EXPECT_FALSE(harness.hasFile("settings.json"));
    EXPECT_EQ(engine->settings().appPolicies.policy("Dropbox"), AppPolicy::never);
}

TEST_F(AppPolicyEditorTest, InfoButtonsOpenTheDetailSheet) {
    open({{"Docker", AppPolicy::always}});
    named<QToolButton>(*editor, "Details for Docker")->click();
    EXPECT_EQ(engine->detailApp(), "Docker");

    see({{"zoom.us", 2'000'000, {}}});
    AppPicker& picker = openPicker();
    named<QToolButton>(picker, "Details for zoom.us")->click();
    testing::settle();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(engine->detailApp(), "zoom.us");
}

TEST_F(AppPolicyEditorTest, NamesShowAsPlainText) {
    open({{"<b>x", AppPolicy::always}});
    see({{"<i>y", 2'000'000, {}}});
    openPicker();
    EXPECT_TRUE(testing::showsText(*editor, "<b>x"));
    EXPECT_TRUE(testing::showsText(*editor->picker(), "<i>y"));
    for (const QLabel* label : editor->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}

TEST_F(AppPolicyEditorTest, ANameWithLineBreaksShowsOnOneLine) {
    open({{"Big\nSync\r\nHelper", AppPolicy::always}});
    const auto* name = editor->rows().front()->findChild<ElidedLabel*>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fullText(), "Big Sync Helper");
    EXPECT_FALSE(name->text().contains('\n'));
    EXPECT_EQ(listed(), std::vector<std::string>{"Big\nSync\r\nHelper"}) << "kept as stored";
}

}  // namespace
}  // namespace tollward

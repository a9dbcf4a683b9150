#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyRow.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "tests/TollwardUI/KeyboardStep.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

const QString emptyTitle = "Every app follows the global rules";

class AppPolicyEditorTest : public ::testing::Test {
protected:
    void open(std::map<std::string, AppPolicy> policies = {}) {
        TollwardSettings settings;
        settings.appPolicies = AppPolicyTable(policies);
        editor.reset();
        engine = EngineBuilder().settings(settings).build(harness);
        editor = std::make_unique<AppPolicyEditor>(*engine);
        editor->resize(520, 440);
        editor->show();
        testing::settle();
    }
    // Apps seen using data, one ledger bucket a minute ago.
    void see(const std::vector<AppUsage>& apps) {
        EngineTestAccess::recordUsage(*engine, harness.clock.now().adding(-60), apps);
    }
    std::vector<std::string> listed() {
        std::vector<std::string> apps;
        for (const AppPolicyRow* row : editor->rows()) {
            apps.push_back(row->app());
        }
        return apps;
    }
    Json::Value storedPolicies() { return testing::storedSettings(harness)["appPolicies"]; }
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
    // The apps the picker offers, in its order.
    std::vector<std::string> offered() {
        const QString prefix = "Never limit ";
        std::vector<std::string> apps;
        for (const QPushButton* button : editor->picker()->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(editor->picker()) &&
                button->accessibleName().startsWith(prefix)) {
                apps.push_back(button->accessibleName().mid(prefix.size()).toStdString());
            }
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

    QPointer<AppPolicyRow> brew = editor->rows()[1];
    choose(named<QComboBox>(*editor, "Policy for brew"), "Global");
    EXPECT_FALSE(brew.isNull());
    testing::settle();
    EXPECT_EQ(storedPolicies(), Json::Value({{"Docker", "never"}}));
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

// With the keyboard alone, apps set one after another to follow the global rules, which takes
// each off the list: the focus goes to the policy of the app that takes its place, of the one
// before when it was the last, to "Add app…" once the list is empty, and Tab goes on from there.
TEST_F(AppPolicyEditorTest, TheKeyboardStaysInTheListAsAppsLeaveIt) {
    open({{"node", AppPolicy::never}, {"Docker", AppPolicy::always}, {"brew", AppPolicy::always}});
    // Up or down, whichever way "Use global rules" lies from the app's policy.
    testing::take(*editor, {"Policy for Docker", Qt::Key_Up, "Policy for brew", "Remove brew"},
                  "apps-tab-focus-after-global");
    testing::take(*editor, {"Policy for node", Qt::Key_Down, "Policy for brew", "Remove brew"});
    testing::take(*editor, {"Policy for brew", Qt::Key_Up, "Add an app to the policy list",
                            "Block common development tools on hotspot"});
    EXPECT_EQ(storedPolicies(), Json::Value::object());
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
// row stays, and the button still acts.
TEST_F(AppPolicyEditorTest, APickerButtonActsWhenUsageChangesBetweenPressAndRelease) {
    open();
    const std::vector<AppUsage> apps{{"Dropbox", 3'000'000, {}}, {"zoom.us", 2'000'000, {}}};
    see(apps);
    const auto samplingPass = [this, &apps] {
        see({{"Slack", 1'000, {}}});
        EngineTestAccess::setUsage(*engine, apps);
        testing::settle();
        ASSERT_EQ(offered(), (std::vector<std::string>{"Dropbox", "zoom.us", "Slack"}));
    };

    AppPicker* picker = &openPicker();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QPushButton* never = named<QPushButton>(*picker, "Never limit zoom.us");
    const QPoint at = never->mapTo(picker, never->rect().center());
    QTest::mousePress(picker->windowHandle(), Qt::LeftButton, {}, at);
    samplingPass();
    QTest::mouseRelease(picker->windowHandle(), Qt::LeftButton, {}, at);
    testing::settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(engine->settings().appPolicies.policy("zoom.us"), AppPolicy::never);

    picker = &openPicker();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
    QPointer<QPushButton> block = named<QPushButton>(*picker, "Always block Dropbox on hotspot");
    block->setFocus(Qt::TabFocusReason);
    samplingPass();
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->hasFocus());
    QTest::keyClick(block, Qt::Key_Space);
    testing::settle();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(engine->settings().appPolicies.policy("Dropbox"), AppPolicy::always);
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

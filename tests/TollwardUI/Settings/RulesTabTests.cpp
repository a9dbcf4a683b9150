/*
 * Tests the rules tab by clicking, typing and choosing in it, then reading the active profile's
 * rules back from the settings file the harness stores. Each test calls open first, which builds
 * an engine from the given settings and capabilities, makes the tab over it, shows it and settles;
 * before that the tab is null. The tests cover added rules taking a budget share, row edits,
 * limits that clamp, round or are refused, edits that follow a rule by id through a reorder,
 * deletes by pointer and keyboard, and the force-quit warning.
 */
#include "TollwardUI/Settings/RulesTab.hpp"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "tests/TollwardUI/KeyboardStep.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/qt/PointerClick.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

using testing::MB;

// Shown only while some enabled rule steps in automatically and the action when stepping in is the
// one stored as kill.
const char* const forceQuitText =
    "A rule is set to step in automatically, so an app that crosses it is force-quit with no "
    "chance to save. Pause freezes it instead, and it picks up where it left off.";

class RulesTabTest : public ::testing::Test {
protected:
    void open(TollwardSettings settings = TollwardSettings(),
              Capabilities capabilities = EngineHarness::fullCapabilities) {
        engine =
            EngineBuilder().settings(std::move(settings)).capabilities(capabilities).build(harness);
        tab = std::make_unique<RulesTab>(*engine);
        tab->show();
        testing::settle();
    }
    // Triggers each menu entry whose text is the window name. A name with no entry triggers
    // nothing and adds no rule.
    void addRule(const QString& window) {
        auto* add = named<QToolButton>(*tab, "Add rule");
        for (QAction* action : add->menu()->actions()) {
            if (action->text() == window) {
                action->trigger();
            }
        }
        testing::settle();
    }
    // setCurrentIndex alone does not emit activated, so the signal is emitted as a user's pick
    // would. A failed ASSERT leaves only this helper.
    void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        testing::settle();
    }
    // Rules over 1 minute, 5, 15 and an hour.
    static TollwardSettings fourRules() {
        TollwardSettings settings;
        std::vector<TollwardRule> rules;
        for (const double window : {60.0, 300.0, 900.0, 3600.0}) {
            // Each rule has a new id, 100 MB, notify and enabled.
            rules.push_back({Uuid::generate(), window, 100 * MB, ActionLevel::notify, true});
        }
        settings.setRules(rules);
        return settings;
    }
    Json::Value storedRules() { return testing::storedActiveProfile(harness)["rules"]; }
    bool showsForceQuitWarning() { return testing::showsText(*tab, forceQuitText); }

    // Built in this order and destroyed in reverse, so the tab goes before the engine it was made
    // over.
    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<RulesTab> tab;
};

TEST_F(RulesTabTest, AddedRulesTakeAShareOfTheDailyBudget) {
    open();
    addRule("1h");
    addRule("5min");
    addRule("1h");
    const auto rules = storedRules();
    // The default settings hold two rules, 1min and 1h, so the three added rules come at indices 2
    // to 4.
    ASSERT_EQ(rules.size(), 5U);
    EXPECT_EQ(rules[2]["windowSeconds"], 3600.0);
    EXPECT_EQ(rules[2]["thresholdBytes"], 375'809'638U);
    EXPECT_EQ(rules[2]["level"], "notify");
    EXPECT_EQ(rules[2]["enabled"], true);
    EXPECT_EQ(rules[3]["windowSeconds"], 300.0);
    EXPECT_EQ(rules[3]["thresholdBytes"], 48'318'382U);
    EXPECT_EQ(rules[4]["windowSeconds"], 3600.0);

    // The field rounds: 375,809,638 bytes is about 358.4 MB, shown as 358, and 48,318,382 bytes is
    // about 46.08 MB, shown as 46.
    EXPECT_EQ(named<QLineEdit>(*tab, "Limit in megabytes", 2)->text(), "358");
    EXPECT_TRUE(testing::showsText(*tab, "≈ 35.0% of daily budget"));
    EXPECT_EQ(named<QLineEdit>(*tab, "Limit in megabytes", 3)->text(), "46");
    EXPECT_TRUE(testing::showsText(*tab, "≈ 4.5% of daily budget"));
}

TEST_F(RulesTabTest, ARowEditsItsRule) {
    open();
    named<QCheckBox>(*tab, "Enable 1min rule")->click();
    choose(named<QComboBox>(*tab, "Action for 1h rule"), "Step in automatically");
    // 12.5 is taken with its fraction, stored as exactly half of 25 MB.
    testing::typeInto(named<QLineEdit>(*tab, "Limit in megabytes", 0), "12.5");
    const auto rules = storedRules();
    EXPECT_EQ(rules[0]["enabled"], false);
    EXPECT_EQ(rules[0]["thresholdBytes"], 25 * MB / 2);
    EXPECT_EQ(rules[1]["level"], "enforce");
    EXPECT_EQ(rules[1]["enabled"], true);
}

TEST_F(RulesTabTest, LimitEntries) {
    open();
    QLineEdit* limit = named<QLineEdit>(*tab, "Limit in megabytes", 0);
    testing::typeInto(limit, "-5");
    EXPECT_EQ(storedRules()[0]["thresholdBytes"], 0);
    EXPECT_EQ(limit->text(), "0");

    // Once the file is forgotten, none of these entries is saved: sizes too large, infinity, NaN,
    // a word and an empty field all put the field back to the stored 0.
    testing::forgetSavedSettings(harness);
    // 2^44 MB are 2^64 bytes.
    for (const QString typed : {"17592186044416", "1e300", "inf", "nan", "lots", ""}) {
        testing::typeInto(limit, typed);
        EXPECT_EQ(limit->text(), "0") << typed.toStdString();
    }
    EXPECT_FALSE(harness.hasFile("settings.json"));
}

// The field shows a rounded value: passing through it saves nothing, while typing that same
// value (and leaving) stores it exactly.
TEST_F(RulesTabTest, ALimitIsSavedWhenTypedNotWhenPassedThrough) {
    TollwardSettings settings;
    settings.setRules(
        {{"6F1C2D3E-4A5B-4C6D-8E7F-901234567890", 60, 2'831'155, ActionLevel::notify, true}});
    open(settings);
    testing::forgetSavedSettings(harness);
    QLineEdit* limit = named<QLineEdit>(*tab, "Limit in megabytes");
    QCheckBox* enabled = tab->findChild<QCheckBox*>();
    // 2,831,155 bytes is about 2.70 MB, shown as 3. Moving the focus in and out must keep the
    // exact bytes and write no file.
    ASSERT_EQ(limit->text(), "3");
    limit->setFocus();
    ASSERT_TRUE(limit->hasFocus());
    enabled->setFocus();
    ASSERT_FALSE(limit->hasFocus());
    EXPECT_FALSE(harness.hasFile("settings.json"));
    EXPECT_EQ(engine->settings().rules()[0].thresholdBytes, 2'831'155U);

    // Typing the same 3 counts as an edit and is stored as exactly 3 MB.
    testing::typeInto(limit, "3", Qt::Key_Tab);
    EXPECT_EQ(storedRules()[0]["thresholdBytes"], 3 * MB);
}

TEST_F(RulesTabTest, AVeryLargeLimitShowsItsStart) {
    TollwardSettings settings;
    settings.setRules({{"6F1C2D3E-4A5B-4C6D-8E7F-901234567890", 60, 17'592'186'044'415ULL * MB,
                        ActionLevel::notify, true}});
    // A fixed English locale makes the group separators known.
    const testing::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    open(settings);
    QLineEdit* limit = named<QLineEdit>(*tab, "Limit in megabytes");
    ASSERT_EQ(limit->text(), "17,592,186,044,415");
    // The check only means something if the text is wider than the field.
    ASSERT_GT(limit->fontMetrics().horizontalAdvance(limit->text()), limit->width())
        << "too long for the field";
    EXPECT_EQ(limit->cursorPosition(), 0);
    // The caret at the start is on show, so the field is scrolled to its start.
    EXPECT_LT(limit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(),
              limit->width() / 2);
    testing::savePicture(*tab, "rules-tab-large-limit");
}

TEST_F(RulesTabTest, AnEditFollowsItsRuleThroughAReorder) {
    open();
    QLineEdit* limit = named<QLineEdit>(*tab, "Limit in megabytes", 0);
    // Kept so the rule can be found again by id after the reorder.
    const std::string oneMinute = engine->settings().rules()[0].id;
    limit->setFocus();
    limit->selectAll();
    // 7 is typed but not yet committed when the rules are swapped.
    QTest::keyClicks(limit, "7");
    // Something else reorders the rules before the user presses Return.
    engine->editSettings([](TollwardSettings& settings) {
        auto rules = settings.rules();
        std::swap(rules[0], rules[1]);
        settings.setRules(rules);
    });
    QTest::keyClick(limit, Qt::Key_Return);
    testing::settle();
    for (const TollwardRule& rule : engine->settings().rules()) {
        // Only the rule with the 1min id gets 7 MB. The other keeps its limit, whatever its new
        // position.
        EXPECT_EQ(rule.thresholdBytes == 7 * MB, rule.id == oneMinute) << rule.windowLabel();
    }
    // After the swap the 1min rule sits at index 1 in storage.
    EXPECT_EQ(storedRules()[1]["thresholdBytes"], 7 * MB);
}

TEST_F(RulesTabTest, DeletingRows) {
    open();
    // Of the two default rules, deleting 1min leaves only the 1h rule.
    named<QToolButton>(*tab, "Delete 1min rule")->click();
    testing::settle();
    ASSERT_EQ(storedRules().size(), 1U);
    EXPECT_EQ(storedRules()[0]["windowSeconds"], 3600.0);
    named<QToolButton>(*tab, "Delete 1h rule")->click();
    testing::settle();
    EXPECT_TRUE(storedRules().empty());
    // The empty list keeps a height, and adding stays possible.
    EXPECT_GE(named<QWidget>(*tab, "Rules list")->height(), 150);
    EXPECT_TRUE(named<QToolButton>(*tab, "Add rule")->isEnabled());
}

// A double click on a rule's Delete deletes that rule alone, not the one that moves up under the
// pointer.
TEST_F(RulesTabTest, ADoubleClickDeletesOneRule) {
    open(fourRules());
    tab->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    // The first click deletes the 5min rule and the 15min rule moves up under the pointer. The
    // second click must not delete it.
    testing::doubleClick(*tab,
                         testing::centreIn(*tab, *named<QToolButton>(*tab, "Delete 5min rule")));
    std::vector<double> windows;
    for (const auto& rule : storedRules()) {
        windows.push_back(rule["windowSeconds"].get<double>());
    }
    EXPECT_EQ(windows, (std::vector<double>{60.0, 900.0, 3600.0}));
}

// With the keyboard alone, rules deleted one after another: the focus goes to the same button of
// the rule that takes the deleted one's place, of the one before when it was the last, to "Add
// rule" when none is left, and Tab goes on from there.
TEST_F(RulesTabTest, TheKeyboardStaysInTheListAsRulesAreDeleted) {
    open(fourRules());
    // Its drop-down looked at first: the list it opens is no control of the row.
    auto* level = named<QComboBox>(*tab, "Action for 5min rule");
    testing::tabTo(*tab, level);
    testing::press(*tab, Qt::Key_F4);
    testing::settle();
    ASSERT_TRUE(level->view()->isVisible());
    testing::press(*tab, Qt::Key_Escape);
    testing::settle();
    // Deleting 5min lets 15min take its place, so its Delete gets the focus and Tab goes on to the
    // 1h rule's Enable box.
    testing::take(*tab, {"Delete 5min rule", Qt::Key_Space, "Delete 15min rule", "Enable 1h rule"},
                  "rules-tab-focus-after-delete");
    // 1h was last, so the focus goes to the Delete of the rule before it, 15min.
    testing::take(*tab, {"Delete 1h rule", Qt::Key_Space, "Delete 15min rule", "Add rule"});
    // 15min takes the deleted 1min rule's place.
    testing::take(*tab, {"Delete 1min rule", Qt::Key_Space, "Delete 15min rule", "Add rule"});
    // With no rule left the focus goes to Add rule, and Tab moves on to When stepping in.
    testing::take(*tab, {"Delete 15min rule", Qt::Key_Space, "Add rule", "When stepping in"});
    EXPECT_TRUE(storedRules().empty());
}

TEST_F(RulesTabTest, ForceQuitWarningFollowsTheRulesAndTheAction) {
    TollwardSettings settings;
    auto rules = settings.rules();
    // Only the default 1h rule steps in automatically, and the default action does not show the
    // warning.
    rules[1].level = ActionLevel::enforce;
    settings.setRules(rules);
    open(settings);
    EXPECT_FALSE(showsForceQuitWarning());
    // The entry stored as kill turns the warning on.
    choose(named<QComboBox>(*tab, "When stepping in"), "强制结束");
    EXPECT_EQ(testing::storedSettings(harness)["enforcementAction"], "kill");
    EXPECT_TRUE(showsForceQuitWarning());

    // Disabling the only enforcing rule hides the warning, and enabling it again brings it back.
    named<QCheckBox>(*tab, "Enable 1h rule")->click();
    testing::settle();
    EXPECT_FALSE(showsForceQuitWarning());
    named<QCheckBox>(*tab, "Enable 1h rule")->click();
    testing::settle();
    EXPECT_TRUE(showsForceQuitWarning());
    // Ask me, and later the pausing action, each take away one of the two conditions.
    choose(named<QComboBox>(*tab, "Action for 1h rule"), "Ask me");
    EXPECT_FALSE(showsForceQuitWarning());
    choose(named<QComboBox>(*tab, "Action for 1h rule"), "Step in automatically");
    choose(named<QComboBox>(*tab, "When stepping in"), "暂停（可恢复）");
    EXPECT_FALSE(showsForceQuitWarning());
}

TEST_F(RulesTabTest, AnEditionThatOnlyWarnsOffersOnlyWarning) {
    // Under these capabilities the action drop-down has a single disabled entry, and the reason
    // from enforcementBlockedReason is shown.
    const Capabilities warnOnly(AppEdition::appStore, false, true);
    open(TollwardSettings(), warnOnly);
    auto* action = named<QComboBox>(*tab, "When stepping in");
    ASSERT_EQ(action->count(), 1);
    EXPECT_EQ(action->itemText(0), "仅提醒");
    EXPECT_FALSE(action->isEnabled());
    const QString reason = QString::fromStdString(warnOnly.enforcementBlockedReason().value());
    EXPECT_TRUE(testing::showsText(*tab, reason));
    // The rules stay editable.
    EXPECT_TRUE(named<QCheckBox>(*tab, "Enable 1min rule")->isEnabled());
}

TEST_F(RulesTabTest, AnEmptyPlanGivesNoShareAndNoLimit) {
    TollwardSettings settings;
    // With a zero plan, an added 15min rule gets a limit of 0 and a 0.0% caption instead of 4.5%.
    settings.setPlanGB(0);
    open(settings);
    addRule("15min");
    EXPECT_EQ(storedRules()[2]["thresholdBytes"], 0);
    EXPECT_TRUE(testing::showsText(*tab, "≈ 0.0% of daily budget"));
    EXPECT_FALSE(testing::showsText(*tab, "≈ 4.5% of daily budget"));
}

}  // namespace
}  // namespace tollward

/*
 * Drives the Plan settings tab over engines built from chosen settings and checks what reaches the
 * settings and budget files. Plan fields write the profile they were typed for, refuse bad sizes
 * and skip unchanged values. The carrier reading calibrates or clears the budget offset.
 * Re-deriving rules replaces them at once when nothing would be lost; otherwise it asks through a
 * confirmation that stays on screen and asks again if its changes moved. Tests call open, or build
 * an engine themselves, before touching the tab.
 */
#include "TollwardUI/Settings/PlanTab.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "TollwardUI/Kit/WindowFrame.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

using testing::GB;
using testing::MB;

class PlanTabTest : public ::testing::Test {
protected:
    // Builds the engine over the given settings and a shown tab on it, replacing any from before;
    // the field and button helpers need it called first.
    void open(TollwardSettings settings = TollwardSettings()) {
        engine = EngineBuilder().settings(std::move(settings)).build(harness);
        tab = std::make_unique<PlanTab>(*engine);
        tab->show();
        testing::settle();
    }
    // Opens on the default rules and one of the user's own, which re-deriving would remove.
    void openWithOwnRule() {
        // The extra rule has a 300 s window and a 40 MB threshold, so the confirmation lists it as
        // "5min 40.0 MB → removed".
        TollwardSettings settings;
        auto rules = settings.rules();
        rules.push_back(
            {"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F01", 300, 40 * MB, ActionLevel::notify, true});
        settings.setRules(rules);
        open(settings);
    }
    QLineEdit* field(const QString& name) { return named<QLineEdit>(*tab, name); }
    QPushButton* button(const QString& name) { return named<QPushButton>(*tab, name); }
    // Presses a button of the re-derive confirmation.
    void answer(const QString& text) {
        // Fails the test and returns from the helper if no confirmation is open; a text that
        // matches no button clicks nothing.
        QMessageBox* box = tab->confirmation();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* choice : box->buttons()) {
            if (choice->text() == text) {
                choice->click();
            }
        }
        testing::settle();
    }

    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<PlanTab> tab;
};

TEST_F(PlanTabTest, PlanFieldsWriteTheActiveProfile) {
    open();
    testing::typeInto(field("Monthly plan"), "12.5");
    testing::typeInto(field("Billing starts on"), "15");
    auto* usage = named<QComboBox>(*tab, "Mainly used for");
    // Setting the index from code does not emit activated, which Qt sends only for user choices,
    // so it is emitted by hand with the same index 2, the heavy profile.
    usage->setCurrentIndex(2);
    Q_EMIT usage->activated(2);

    const auto profile = testing::storedActiveProfile(harness);
    EXPECT_EQ(profile["planGB"], 12.5);
    EXPECT_EQ(profile["billingCycleStartDay"], 15);
    EXPECT_EQ(profile["usageProfile"], "heavy");
    // The budget follows the plan.
    EXPECT_EQ(harness.readJson("budget.json").value()["planGB"], 12.5);
    // 12.5 GB gives 426.7 MB a day, 12.5 × 1024 MB / 30, the same divisor that turns 30 GB into
    // 1.00 GB.
    testing::settle();
    EXPECT_TRUE(testing::showsText(*tab, "Daily budget 426.7 MB."));
}

TEST_F(PlanTabTest, RefusedPlanSizesLeaveTheStoredOneShowing) {
    open();
    // With the saved file removed, any write would recreate it, so its absence shows that nothing
    // was saved.
    testing::forgetSavedSettings(harness);
    for (const QString typed : {"-3", "nan", "inf", "1e300", "1000001", "thirty", ""}) {
        testing::typeInto(field("Monthly plan"), typed);
        EXPECT_EQ(field("Monthly plan")->text(), "30") << typed.toStdString();
    }
    // The day field takes whole numbers only; 1.5 is refused and the field shows 1 again.
    testing::typeInto(field("Billing starts on"), "1.5");
    EXPECT_EQ(field("Billing starts on")->text(), "1");
    EXPECT_FALSE(harness.hasFile("settings.json"));
    EXPECT_EQ(engine->settings().planGB(), 30.0);
}

TEST_F(PlanTabTest, LeavingOrRetypingAFieldSavesNothing) {
    open();
    testing::forgetSavedSettings(harness);
    QLineEdit* plan = field("Monthly plan");
    plan->setFocus();
    ASSERT_TRUE(plan->hasFocus());
    // Moving focus away from the plan field must not count as an edit.
    field("Billing starts on")->setFocus();
    ASSERT_FALSE(plan->hasFocus());
    testing::typeInto(plan, "30");
    // 30.0 equals the stored 30, so neither entry is a change to save.
    testing::typeInto(plan, "30.0");
    testing::settle();
    EXPECT_FALSE(harness.hasFile("settings.json"));
}

TEST_F(PlanTabTest, AnEditGoesToTheProfileItWasTypedFor) {
    TollwardSettings settings;
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel"));
    const std::string travel = settings.profiles[1].id;
    open(settings);

    QLineEdit* plan = field("Monthly plan");
    plan->setFocus();
    plan->selectAll();
    QTest::keyClicks(plan, "8");
    // A tick switches the profile before the user presses Return.
    engine->selectProfile(travel);
    // Return commits the 8 to the first profile, the one shown when typing began, not to Travel,
    // which is now active; the field then refreshes to Travel's 30.
    QTest::keyClick(plan, Qt::Key_Return);
    testing::settle();

    const auto stored = testing::storedSettings(harness);
    EXPECT_EQ(stored["profiles"][0]["planGB"], 8.0);
    EXPECT_EQ(stored["profiles"][1]["planGB"], 30.0);
    EXPECT_EQ(stored["activeProfileID"], travel);
    // The field now stands for the active profile.
    EXPECT_EQ(plan->text(), "30");
}

TEST_F(PlanTabTest, GermanInputLandsAsTheSameBytes) {
    std::map<QString, Json::Value> stored;
    for (const auto& [name, locale] :
         {std::pair{QString("en"), QLocale(QLocale::English, QLocale::UnitedStates)},
          std::pair{QString("de"), QLocale(QLocale::German, QLocale::Germany)}}) {
        // Each locale gets its own harness and engine; the comma forms must store the same bytes
        // as the dot forms, while the field keeps the text as typed.
        const testing::ScopedLocale scoped(locale);
        EngineHarness local;
        const auto localEngine = local.makeEngine();
        PlanTab localTab(*localEngine);
        localTab.show();
        testing::settle();
        const QString plan = name == "de" ? "12,5" : "12.5";
        testing::typeInto(named<QLineEdit>(localTab, "Monthly plan"), plan);
        testing::typeInto(named<QLineEdit>(localTab, "Carrier says"),
                          name == "de" ? "2,25" : "2.25");
        named<QPushButton>(localTab, "Match")->click();
        EXPECT_EQ(named<QLineEdit>(localTab, "Monthly plan")->text(), plan);
        stored[name] = testing::storedActiveProfile(local)["planGB"];
        // Nothing was measured, so the offset equals the whole 2.25 GB reading, 9 × GB / 4 bytes.
        stored[name + "-offset"] = local.readJson("budget.json").value()["calibrationOffsetBytes"];
    }
    EXPECT_EQ(stored["en"], 12.5);
    EXPECT_EQ(stored["de"], stored["en"]);
    EXPECT_EQ(stored["en-offset"], static_cast<std::int64_t>(9 * GB / 4));
    EXPECT_EQ(stored["de-offset"], stored["en-offset"]);
}

TEST_F(PlanTabTest, MatchAndClearWriteTheBudgetFile) {
    open();
    // Match stays disabled until a reading is typed.
    EXPECT_FALSE(button("Match")->isEnabled());
    testing::typeInto(field("Carrier says"), "2000000");
    EXPECT_TRUE(button("Match")->isEnabled());
    button("Match")->click();
    testing::settle();
    // Nothing was measured yet: the whole capped reading is the offset.
    EXPECT_EQ(harness.readJson("budget.json").value()["calibrationOffsetBytes"],
              static_cast<std::int64_t>(1'000'000 * GB));
    EXPECT_EQ(engine->budget().calibratedAt, harness.clock.now());
    EXPECT_EQ(harness.readJson("budget.json").value()["calibratedDay"],
              engine->calendar().dayKey(harness.clock.now()));
    // The tab keeps the typed 2,000,000 GB while the offset uses the reading capped at 1,000,000
    // GB.
    EXPECT_EQ(tab->carrierReadingGB(), 2'000'000.0);
    const QString adjusted = "Adjusted by +1000000.00 GB this cycle.";
    EXPECT_TRUE(testing::showsText(*tab, adjusted));

    // Clear resets the offset to 0, drops both calibration keys, empties the field, disables Match
    // and hides itself.
    button("Clear")->click();
    testing::settle();
    EXPECT_EQ(harness.readJson("budget.json").value()["calibrationOffsetBytes"], 0);
    EXPECT_FALSE(harness.readJson("budget.json").value().contains("calibratedAt"));
    EXPECT_FALSE(harness.readJson("budget.json").value().contains("calibratedDay"));
    EXPECT_EQ(field("Carrier says")->text(), "");
    EXPECT_FALSE(tab->carrierReadingGB());
    EXPECT_FALSE(button("Match")->isEnabled());
    EXPECT_FALSE(testing::showsText(*tab, adjusted));
    EXPECT_FALSE(button("Clear")->isVisibleTo(tab.get()));
}

TEST_F(PlanTabTest, ANegativeReadingCalibratesNothing) {
    open();
    testing::typeInto(field("Carrier says"), "-1");
    button("Match")->click();
    testing::settle();
    // A negative reading gives no byte count, so Match leaves the offset at 0.
    EXPECT_EQ(engine->budget().calibrationOffsetBytes, 0);
}

TEST_F(PlanTabTest, RederivingIdenticalOrNoRulesReplacesThemAtOnce) {
    TollwardSettings identical;
    // These rules match the derived thresholds and differ only in level and enabled flag, and an
    // empty list has nothing to lose; in both cases no confirmation appears.
    auto rules = RuleDerivation::defaultRules(30, UsageProfile::developer);
    rules[0].level = ActionLevel::enforce;
    rules[1].enabled = false;
    identical.setRules(rules);
    TollwardSettings none;
    none.setRules({});

    for (const TollwardSettings& settings : {identical, none}) {
        EngineHarness local;
        const auto localEngine = EngineBuilder().settings(settings).build(local);
        PlanTab localTab(*localEngine);
        named<QPushButton>(localTab, "Re-derive limits from plan")->click();
        testing::settle();
        EXPECT_EQ(localTab.confirmation(), nullptr);
        // The stored rules are the derived defaults, notify then ask, both enabled; 375,809,638
        // bytes is the 358.4 MB long rule for 30 GB.
        const auto stored = testing::storedActiveProfile(local)["rules"];
        ASSERT_EQ(stored.size(), 2U);
        EXPECT_EQ(stored[0]["level"], "notify");
        EXPECT_EQ(stored[0]["enabled"], true);
        EXPECT_EQ(stored[1]["level"], "ask");
        EXPECT_EQ(stored[1]["enabled"], true);
        EXPECT_EQ(stored[1]["thresholdBytes"], 375'809'638U);
    }
}

TEST_F(PlanTabTest, RederivingAsksBeforeRemovingAndKeepMineKeeps) {
    openWithOwnRule();
    const auto before = testing::storedActiveProfile(harness)["rules"];

    button("Re-derive limits from plan")->click();
    testing::settle();
    ASSERT_NE(tab->confirmation(), nullptr);
    EXPECT_EQ(tab->confirmation()->text(), "Replace your limits with the derived defaults?");
    EXPECT_EQ(tab->confirmation()->informativeText(), "5min 40.0 MB → removed");
    // Keep mine drops the pending change and leaves the stored rules exactly as they were.
    answer("Keep mine");
    EXPECT_TRUE(tab->pendingRederive().empty());
    EXPECT_EQ(testing::storedActiveProfile(harness)["rules"], before);

    button("Re-derive limits from plan")->click();
    testing::settle();
    // Replace swaps in the two derived rules, with 60 s and 3600 s windows, and the user's own
    // rule is gone.
    answer("Replace");
    const auto after = testing::storedActiveProfile(harness)["rules"];
    ASSERT_EQ(after.size(), 2U);
    EXPECT_EQ(after[0]["windowSeconds"], 60.0);
    EXPECT_EQ(after[1]["windowSeconds"], 3600.0);
    EXPECT_TRUE(tab->pendingRederive().empty());
}

TEST_F(PlanTabTest, TheConfirmationLeftOffTheScreensComesBackOntoThem) {
    openWithOwnRule();
    button("Re-derive limits from plan")->click();
    testing::settle();
    QMessageBox* box = tab->confirmation();
    ASSERT_NE(box, nullptr);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // Where an unplugged screen was.
    box->move(free.right() - 20, free.top() + 40);
    testing::settle();

    // The box was moved near the right edge, mostly past the screen as if its screen had been
    // unplugged; after screensChanged its outline must lie inside the primary screen's free area.
    testing::screensChanged();
    EXPECT_TRUE(free.contains(WindowFrame::outline(*box)));
    // Answering closes the confirmation.
    answer("Keep mine");
}

TEST_F(PlanTabTest, ReplaceAsksAgainWhenThePendingChangesMovedMeanwhile) {
    TollwardSettings settings;
    auto rules = settings.rules();
    rules[0].thresholdBytes = 10 * MB;
    settings.setRules(rules);
    open(settings);

    button("Re-derive limits from plan")->click();
    testing::settle();
    // The confirmation lists only the rules that change: the long rule already matches its 358.4
    // MB.
    EXPECT_EQ(tab->confirmation()->informativeText(), "1min 10.0 MB → 46.1 MB");
    // While the question shows, the plan shrinks.
    engine->editSettings([](TollwardSettings& value) { value.setPlanGB(15); });
    // Halving the plan to 15 GB makes the shown changes stale, so this Replace writes nothing and
    // a new confirmation lists the 23.0 MB and 179.2 MB targets, half the 30 GB ones.
    answer("Replace");
    EXPECT_EQ(testing::storedActiveProfile(harness)["rules"][0]["thresholdBytes"], 10 * MB);
    ASSERT_NE(tab->confirmation(), nullptr);
    EXPECT_EQ(tab->confirmation()->informativeText(),
              "1min 10.0 MB → 23.0 MB\n1h 358.4 MB → 179.2 MB");

    // The second Replace applies the 15 GB defaults and clears the pending change.
    answer("Replace");
    const auto replaced = testing::storedActiveProfile(harness)["rules"];
    EXPECT_EQ(replaced[0]["thresholdBytes"],
              RuleDerivation::defaultRules(15, UsageProfile::developer)[0].thresholdBytes);
    EXPECT_TRUE(tab->pendingRederive().empty());
}

TEST_F(PlanTabTest, CycleFiguresAndTheGapNote) {
    BudgetStore budget(30.0, 1, {{"2024-03-14", 12 * GB}}, 0, std::nullopt, 1,
                       Date::fromUnixTime(1710400000.0));
    engine = EngineBuilder().budget(budget).build(harness);
    tab = std::make_unique<PlanTab>(*engine);
    testing::settle();
    // 12 of 30 GB used shows as 40% with 18.00 GB left.
    EXPECT_TRUE(testing::showsText(*tab, "12.00 GB (40%)"));
    EXPECT_TRUE(testing::showsText(*tab, "18.00 GB · 16 days"));
    // The gap note is a label found by its own text, present because the budget reports an
    // unmeasured period.
    EXPECT_TRUE(named<QLabel>(*tab,
                              "1 period(s) this cycle couldn't be measured (the hotspot interface "
                              "was reconnected, or the tollward wasn't running). Actual usage is "
                              "higher than shown — calibrate below."));
}

}  // namespace
}  // namespace tollward

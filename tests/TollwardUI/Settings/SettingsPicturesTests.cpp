/*
 * Saves pictures of the settings window over lived-in data: every tab, the whole plan form, the
 * re-derive confirmation, and the welcome view on a fresh engine. Tabs are switched through the
 * shared SettingsNavigation, whose tab outlasts the test and is left on plan.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;

using testing::GB;
using testing::MB;

// A user of some weeks: two profiles, a used cycle with a gap and a calibration, rules that
// force-quit, and a log of every kind.
std::unique_ptr<TollwardEngine> livedInEngine(EngineHarness& harness) {
    TollwardSettings settings;
    auto rules = settings.rules();
    // A 5min rule that steps in automatically, with the kill action, so the rules tab shows its
    // force-quit warning.
    rules.push_back(
        {"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F01", 300, 40 * MB, ActionLevel::enforce, true});
    settings.setRules(rules);
    settings.enforcementAction = EnforcementAction::kill;
    // A second profile whose name mixes scripts.
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM 旅行"));
    BudgetStore budget(30.0, 1, {{"2024-03-02", 5 * GB}, {"2024-03-14", 7 * GB}},
                       -static_cast<std::int64_t>(3 * GB / 2), std::nullopt, 1,
                       Date::fromUnixTime(1710400000.0));
    const Date now = harness.clock.now();
    // Events of the enforced, warning and info kinds are placed at now and 5 min, 1 h and 2 h back
    // on the harness clock, with text in several scripts and an emoji.
    return EngineBuilder()
        .settings(settings)
        .budget(budget)
        .events({
            TollwardEvent(now, TollwardEvent::Kind::enforced, "Dropbox paused · 52.3 MB in 1min"),
            TollwardEvent(now.adding(-300), TollwardEvent::Kind::warning,
                          "/usr/sbin/netstat 超时未返回，本轮采样已跳过"),
            TollwardEvent(now.adding(-3600), TollwardEvent::Kind::info,
                          "Switched to plan profile \"Travel SIM 旅行\" 🚀"),
            TollwardEvent(now.adding(-7200), TollwardEvent::Kind::info,
                          "Tollward Pro started · 3 rules"),
        })
        .build(harness);
}

TEST(SettingsPicturesTests, EveryTabTheConfirmationAndOnboarding) {
    EngineHarness harness;
    const auto engine = livedInEngine(harness);
    testing::RecordingUrlOpener links;
    SettingsView view(*engine, links);
    view.show();
    testing::settle();
    for (const SettingsTab tab : allSettingsTabs) {
        SettingsNavigation::shared().setTab(tab);
        testing::settle();
        // Each picture is named after the tab's raw value.
        testing::savePicture(view, "settings-" + QString::fromUtf8(rawValue(tab).data()));
    }

    SettingsNavigation::shared().setTab(SettingsTab::plan);
    testing::settle();
    // The scroll area's own widget, so the picture takes the whole form and not only the part in
    // view.
    auto* planForm = view.planTab()->findChild<QScrollArea*>()->widget();
    testing::savePicture(*planForm, "settings-plan-whole");
    auto* rederive = testing::named<QPushButton>(*view.planTab(), "Re-derive limits from plan");
    ASSERT_NE(rederive, nullptr);
    rederive->click();
    testing::settle();
    ASSERT_NE(view.planTab()->confirmation(), nullptr);
    testing::savePicture(*view.planTab()->confirmation(), "settings-rederive-confirmation");
    // Rejected, so the confirmation ends without being accepted.
    view.planTab()->confirmation()->reject();
    testing::settle();

    // A separate harness gives onboarding an engine with none of the lived-in data, and its
    // completion callback does nothing.
    EngineHarness firstRun;
    const auto fresh = firstRun.makeEngine();
    OnboardingView onboarding(*fresh, [] {});
    onboarding.show();
    testing::settle();
    testing::savePicture(onboarding, "onboarding");
}

}  // namespace
}  // namespace tollward

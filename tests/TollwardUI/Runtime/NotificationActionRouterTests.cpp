/*
 * Runs every notification answer through `NotificationActionRouter::perform` against an engine
 * with two paused apps. It checks the events, snoozes, still-paused apps and settings tabs that
 * result. `TwoApps` builds a fresh engine per case from a scripted process listing. Its `perform`
 * drains the harness executor, so work the router sends off the main thread has landed before
 * anything is read.
 */
#include "TollwardUI/Runtime/NotificationActionRouter.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using Strings = std::vector<std::string>;

// Two apps running, each with one process paused before and one not, so that every answer has
// something to act on.
struct TwoApps {
    TwoApps() {
        // The scripted listing gives four processes, two per app, and all four pids are then
        // registered with the harness's process set.
        harness.commands.answer(SystemToolPaths::current().ps, ProcessTable::psArguments,
                                "  101   501   101 /Applications/Mail.app/Contents/MacOS/Mail\n"
                                "  102   501   102 /Applications/Mail.app/Contents/MacOS/Mail\n"
                                "  201   501   201 /opt/sync/Sync\n"
                                "  202   501   202 /opt/sync/Sync\n");
        for (const std::int32_t pid : {101, 102, 201, 202}) {
            harness.processes.addProcess(pid);
        }
        // Mail was paused with pid 101 a minute before now, and Sync with pid 201 one second
        // later, so 102 and 202 are the unpaused processes.
        const Date at = harness.clock.now().adding(-60);
        engine = EngineBuilder()
                     .suspended({SuspendedApp("Mail", {101}, 0, at),
                                 SuspendedApp("Sync", {201}, 0, at.adding(1))})
                     .build(harness);
    }

    // The engine's events since it was built, oldest first.
    [[nodiscard]] Strings events() const {
        Strings messages;
        // The engine's list is walked from its back, so the result runs in the opposite order to
        // the engine's own.
        for (auto event = engine->events().rbegin(); event != engine->events().rend(); ++event) {
            messages.push_back(event->message);
        }
        return messages;
    }

    // Performs the answer, lets off-main-thread work finish and records `openSettings`.
    void perform(NotificationAction action, const Strings& apps) {
        NotificationActionRouter::perform(action, apps, *engine,
                                          [this](SettingsTab tab) { opened.push_back(tab); });
        // Without draining the executor, operations finished in the background would not yet show
        // in the events or the suspended list.
        harness.executor.runUntilIdle();
    }

    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    std::vector<SettingsTab> opened;
};

TEST(NotificationActionRouterTests, EachAnswerCallsItsEngineOperationWithTheWarningsApps) {
    const Strings both{"Mail", "Sync"};
    struct Case {
        NotificationAction action;
        Strings events;
        Strings snoozed;
        Strings stillPaused;
    };
    // Reading a row: `snooze` leaves both apps paused but snoozed for 15 minutes, and `resume`
    // clears the paused list. `resumeAndSnooze` does both, while `allowlist` and `view` leave no
    // event.
    const std::vector<Case> cases{
        {NotificationAction::snooze,
         {"Mail snoozed for 15min", "Sync snoozed for 15min"},
         both,
         both},
        {NotificationAction::snoozeAll,
         {"Mail snoozed for 15min", "Sync snoozed for 15min"},
         both,
         both},
        {NotificationAction::suspend,
         {"Mail \u2192 暂停（可恢复） (from notification)",
          "Sync \u2192 暂停（可恢复） (from notification)"},
         {},
         both},
        {NotificationAction::terminate,
         {"Mail \u2192 退出 (from notification)", "Sync \u2192 退出 (from notification)"},
         {},
         both},
        {NotificationAction::allowlist, {}, {}, both},
        {NotificationAction::allowOnce,
         {"Mail allowed until this transfer finishes", "Sync allowed until this transfer finishes"},
         {},
         both},
        {NotificationAction::muteToday,
         {"Mail muted until midnight \u2014 its policy is unchanged",
          "Sync muted until midnight \u2014 its policy is unchanged"},
         {},
         both},
        {NotificationAction::resume, {"Resumed Mail", "Resumed Sync"}, {}, {}},
        {NotificationAction::resumeAndSnooze,
         {"Resumed Mail \u00B7 snoozed 15min", "Resumed Sync \u00B7 snoozed 15min"},
         both,
         {}},
        {NotificationAction::view, {}, {}, both},
    };
    for (const Case& c : cases) {
        // The action's raw value labels every failure, so a broken case can be told apart from the
        // others.
        const std::string name(rawValue(c.action));
        // Each case builds its own `TwoApps`, one for the named apps and one for the empty list,
        // so no case sees another's engine.
        TwoApps apps;
        apps.perform(c.action, both);
        EXPECT_EQ(apps.events(), c.events) << name;
        Strings snoozed;
        for (const auto& [app, until] : apps.engine->snoozedUntil()) {
            // Every snooze ends 15 × 60 = 900 seconds after the harness clock's current time.
            EXPECT_EQ(until, apps.harness.clock.now().adding(15 * 60)) << name;
            snoozed.push_back(app);
        }
        EXPECT_EQ(snoozed, c.snoozed) << name;
        Strings paused;
        for (const auto& entry : apps.engine->suspended()) {
            paused.push_back(entry.app);
        }
        EXPECT_EQ(paused, c.stillPaused) << name;
        // Only `view` calls `openSettings`, and it calls it exactly once.
        EXPECT_EQ(apps.opened.size(), c.action == NotificationAction::view ? 1u : 0u) << name;

        // An empty list leaves every app alone.
        TwoApps none;
        none.perform(c.action, {});
        EXPECT_TRUE(none.events().empty()) << name;
        EXPECT_TRUE(none.harness.processes.signals().empty()) << name;
        EXPECT_EQ(none.engine->suspended().size(), 2u) << name;
    }
}

TEST(NotificationActionRouterTests, AllowAlwaysSavesOneSettingsChangePerApp) {
    TwoApps apps;
    int changes = 0;
    const auto subscription = apps.engine->observe({EngineField::settings},
                                                   [&changes](const EngineFields&) { ++changes; });
    // `curl` is running nowhere yet still gets a policy, so the count is one settings change per
    // named app, 3, not one for the batch.
    apps.perform(NotificationAction::allowlist, {"Mail", "Sync", "curl"});
    EXPECT_EQ(changes, 3);
    const auto stored = apps.harness.readJson("settings.json").value();
    for (const char* app : {"Mail", "Sync", "curl"}) {
        EXPECT_EQ(apps.engine->settings().appPolicies.policy(app), AppPolicy::never) << app;
        // The policy must be both in memory and in `settings.json`, where `never` is stored as a
        // string under `appPolicies`.
        EXPECT_EQ(stored["appPolicies"][app], "never") << app;
    }
}

TEST(NotificationActionRouterTests, ViewOpensTheDetailSheetForOneAppAndTheLogOtherwise) {
    struct Case {
        Strings apps;
        std::optional<std::string> detailApp;
        SettingsTab tab;
    };
    const std::vector<Case> cases{
        {{}, std::nullopt, SettingsTab::log},
        {{"Mail"}, "Mail", SettingsTab::apps},
        {{"Mail", "Sync"}, std::nullopt, SettingsTab::log},
    };
    for (const Case& c : cases) {
        TwoApps apps;
        // A detail app set beforehand shows whether `view` replaces it (one app) or clears it
        // (none or several).
        apps.engine->setDetailApp("Safari");
        std::optional<std::string> detailWhenOpened;
        NotificationActionRouter::perform(NotificationAction::view, c.apps, *apps.engine,
                                          [&](SettingsTab tab) {
                                              apps.opened.push_back(tab);
                                              // This is read inside the callback, so the detail
                                              // app must already be set when the window would
                                              // open, not afterwards.
                                              detailWhenOpened = apps.engine->detailApp();
                                          });
        EXPECT_EQ(apps.opened, std::vector<SettingsTab>{c.tab}) << c.apps.size();
        EXPECT_EQ(detailWhenOpened, c.detailApp) << "set before the window opens";
        EXPECT_EQ(apps.engine->detailApp(), c.detailApp) << c.apps.size();
    }
}

}  // namespace
}  // namespace tollward

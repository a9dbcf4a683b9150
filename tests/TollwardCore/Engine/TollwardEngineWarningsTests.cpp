#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/support/CallCounter.hpp"
#include "tests/support/EngineBuilder.hpp"

namespace tollward {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

// Docker set to always block, by the user or by the dev-tools preset; a rule it would also
// cross, so that the asks are seen to keep the rules off it.
TollwardSettings dockerBlocked(bool byPreset) {
    TollwardSettings settings = settingsWithRules({rule(60, 100 * KiB, ActionLevel::notify)});
    if (byPreset) {
        settings.addDevToolPresets();
    } else {
        settings.setPolicy(AppPolicy::always, "Docker");
    }
    return settings;
}

std::vector<std::string> titles(const RecordingNotifier& notifier) {
    std::vector<std::string> result;
    for (const auto& plan : notifier.plans()) {
        result.push_back(plan.title);
    }
    return result;
}

void moveAndEvaluate(EngineHarness& harness, TollwardEngine& engine, const std::string& app,
                     std::uint64_t bytes) {
    EngineTestAccess::recordUsage(engine, harness.clock.now(), {{app, bytes, {}}});
    evaluate(harness, engine, {});
}

TEST(TollwardEngineWarningsTests, AnAlwaysBlockAppIsAskedAboutFromAQuarterMebibyteAMinute) {
    struct Case {
        std::uint64_t bytes;
        bool byPreset;
        const char* subtitleEnd;  // empty: no ask
    };
    const Case cases[] = {
        {262143, false, ""},
        {262144, false, "you set this app to always block"},
        {262144, true, "from the dev tools preset you added"},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder().settings(dockerBlocked(c.byPreset)).build(harness);
        const Date now = harness.clock.now();
        moveAndEvaluate(harness, *engine, "Docker", c.bytes);

        const std::string subtitleEnd = c.subtitleEnd;
        if (subtitleEnd.empty()) {
            // Below the floor nothing is asked. The rule's warning is not sent either (the app's
            // policy answers for it), so nothing tells of it.
            harness.advance(5);
            evaluate(harness, *engine, {});
            EXPECT_TRUE(eventMessages(*engine).empty());
            EXPECT_TRUE(harness.notifier.plans().empty());
            EXPECT_TRUE(EngineTestAccess::enforcementHistory(*engine).records.empty());
            continue;
        }
        // Asked once; the rule left alone while the ask's cool-down runs; nothing signalled.
        EXPECT_EQ(eventMessages(*engine),
                  Strings{"Docker reached for the hotspot (" + TollwardEngine::format(c.bytes) +
                          ") — set to always block"});
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
        EXPECT_TRUE(harness.processes.signals().empty());
        EXPECT_EQ(EngineTestAccess::cooldownUntil(*engine, "Docker"), now.adding(300));
        EXPECT_EQ(engine->liveness().triggerCount, 1);
        EXPECT_EQ(engine->lastAlert(),
                  (MenuPresentation::AlertBadge{"Docker", c.bytes, now, true}));
        const auto history = harness.readJson("enforcement-history.json").value();
        ASSERT_EQ(history["records"].size(), 1u);
        EXPECT_EQ(history["records"][0]["kind"], "asked");
        EXPECT_EQ(history["records"][0]["bytes"], c.bytes);
        EXPECT_FALSE(history["records"][0].contains("action"));
        ASSERT_EQ(harness.notifier.plans().size(), 1u);
        EXPECT_EQ(harness.notifier.plans()[0],
                  NotificationComposer::blockedAppPlan("Docker", c.bytes, engine->budgetStatus(),
                                                       c.byPreset, 1));
        EXPECT_TRUE(harness.notifier.plans()[0].subtitle.ends_with(subtitleEnd));
    }
}

TEST(TollwardEngineWarningsTests, TheFourthAskWithinAnHourIsTheRepeatedAsk) {
    EngineHarness harness;
    const auto engine = EngineBuilder().settings(dockerBlocked(false)).build(harness);
    for (int ask = 0; ask < 4; ++ask) {
        moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
        harness.advance(299);
        // Still in the ask's cool-down.
        moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
        harness.advance(1);
    }
    EXPECT_EQ(
        titles(harness.notifier),
        (Strings{"Docker is reaching for the hotspot", "Docker is reaching for the hotspot",
                 "Docker is reaching for the hotspot", "Docker keeps reaching for the hotspot"}));
    EXPECT_TRUE(harness.notifier.plans()[3].subtitle.starts_with("Asked 4 times in the last hour"));
}

// Sync moves the ask's floor in a minute and is warned about by a rule; 20 s later the user sets
// it to always block, and may hold it first. Only the user's holds keep the ask off, and an ask
// keeps the next one off for 300 s.
TEST(TollwardEngineWarningsTests, AWarningNeverHoldsOffTheAlwaysBlockAsk) {
    struct Case {
        const char* name;
        ActionLevel warnedAt;
        std::function<void(TollwardEngine&, Date)> hold;
        bool asked;
    };
    const auto none = [](TollwardEngine&, Date) {};
    const Case cases[] = {
        {"after a notify", ActionLevel::notify, none, true},
        {"after a rule's ask", ActionLevel::ask, none, true},
        {"snoozed", ActionLevel::notify,
         [](TollwardEngine& engine, Date) { engine.snooze("Sync"); }, false},
        {"stop asking today", ActionLevel::ask,
         [](TollwardEngine& engine, Date now) { engine.muteAsks("Sync", now); }, false},
        {"allowed until the transfer ends", ActionLevel::ask,
         [](TollwardEngine& engine, Date now) { engine.allowUntilTransferEnds("Sync", now); },
         false},
    };
    const std::string reached = "Sync reached for the hotspot (0.2 MB) — set to always block";
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder()
                                .settings(settingsWithRules({rule(60, 200 * KiB, c.warnedAt)}))
                                .build(harness);
        moveAndEvaluate(harness, *engine, "Sync", 256 * KiB);
        harness.advance(5);
        evaluate(harness, *engine, {});
        ASSERT_EQ(titles(harness.notifier), Strings{"Sync is using a lot of data"}) << c.name;

        harness.advance(15);
        c.hold(*engine, harness.clock.now());
        engine->editSettings(
            [](TollwardSettings& settings) { settings.setPolicy(AppPolicy::always, "Sync"); });
        harness.advance(5);
        evaluate(harness, *engine, {});
        const Date askedAt = harness.clock.now();
        EXPECT_EQ(engine->events().front().message == reached, c.asked) << c.name;
        EXPECT_EQ(titles(harness.notifier).size(), c.asked ? 2u : 1u) << c.name;
        if (!c.asked) {
            continue;
        }
        EXPECT_EQ(titles(harness.notifier).back(), "Sync is reaching for the hotspot") << c.name;
        // Not again before 300 s have passed since that ask.
        harness.advance(299);
        moveAndEvaluate(harness, *engine, "Sync", 256 * KiB);
        EXPECT_EQ(titles(harness.notifier).size(), 2u) << c.name;
        harness.advance(1);
        moveAndEvaluate(harness, *engine, "Sync", 256 * KiB);
        EXPECT_EQ(titles(harness.notifier).size(), 3u) << c.name;
        EXPECT_EQ(EngineTestAccess::enforcementHistory(*engine).records.back().at,
                  askedAt.adding(300))
            << c.name;
    }
}

TEST(TollwardEngineWarningsTests, AnAllowanceEndsOnceTheTransferHasGoneQuiet) {
    EngineHarness harness;
    const auto engine = EngineBuilder().settings(dockerBlocked(false)).build(harness);
    engine->allowUntilTransferEnds("Docker", harness.clock.now());
    const auto eventsAfterAllowing = engine->events().size();

    // Moving, then quiet for just under two minutes: still allowed, never asked.
    moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
    harness.advance(30);
    moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
    harness.advance(70);
    evaluate(harness, *engine, {});  // nothing in the last minute: quiet from here
    harness.advance(119);
    evaluate(harness, *engine, {});
    EXPECT_EQ(engine->events().size(), eventsAfterAllowing);
    EXPECT_TRUE(harness.notifier.plans().empty());

    harness.advance(1);
    evaluate(harness, *engine, {});
    EXPECT_EQ(engine->events().front().message, "Docker finished its transfer — watching it again");
    EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::info);
    EXPECT_FALSE(EngineTestAccess::isHeldByUser(*engine, "Docker", harness.clock.now()));

    harness.advance(10);
    moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
    EXPECT_EQ(titles(harness.notifier), Strings{"Docker is reaching for the hotspot"});
}

TEST(TollwardEngineWarningsTests, AnAllowanceNotLookedAtForTwoMinutesEndsAtTheNextLook) {
    EngineHarness harness;
    const auto engine = EngineBuilder().settings(dockerBlocked(false)).build(harness);
    engine->allowUntilTransferEnds("Docker", harness.clock.now());
    harness.advance(121);
    moveAndEvaluate(harness, *engine, "Docker", 300 * KiB);
    EXPECT_EQ(eventMessages(*engine),
              (Strings{"Docker allowed until this transfer finishes",
                       "Docker finished its transfer — watching it again",
                       "Docker reached for the hotspot (0.3 MB) — set to always block"}));
}

TEST(TollwardEngineWarningsTests, WithNotificationsOffNothingIsSentButEverythingIsRecorded) {
    EngineHarness harness;
    auto settings = dockerBlocked(false);
    settings.notify = false;
    const auto engine = EngineBuilder().settings(settings).build(harness);
    EngineTestAccess::recordUsage(*engine, harness.clock.now(),
                                  {{"Docker", 300 * KiB, {}}, {"Sync", 300 * KiB, {}}});
    evaluate(harness, *engine, {});
    EXPECT_EQ(eventMessages(*engine),
              (Strings{"Docker reached for the hotspot (0.3 MB) — set to always block",
                       "Sync used 0.3 MB in 1min"}));
    EXPECT_EQ(EngineTestAccess::enforcementHistory(*engine).records.size(), 1u);
    EXPECT_EQ(engine->lastAlert()->app, "Sync");

    // The breach was dropped, not held back for later.
    harness.advance(5);
    evaluate(harness, *engine, {});
    engine->editSettings([](TollwardSettings& value) { value.notify = true; });
    harness.advance(5);
    evaluate(harness, *engine, {});
    EXPECT_TRUE(harness.notifier.plans().empty());
}

TEST(TollwardEngineWarningsTests, BreachesWithinFiveSecondsBecomeOneWarning) {
    struct Case {
        const char* name;
        std::vector<AppUsage> usage;
        Strings titles;
    };
    const Case cases[] = {
        {"three apps",
         {{"Sync", 3 * MiB, {}}, {"Mail", 2 * MiB, {}}, {"Maps", 1 * MiB, {}}},
         {"3 apps are using a lot of data"}},
        {"one app", {{"Sync", 3 * MiB, {}}}, {"Sync is using a lot of data"}},
        // Only over the highlight rule.
        {"a highlight", {{"Sync", 600 * KiB, {}}}, {}},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine =
            EngineBuilder()
                .settings(settingsWithRules({rule(60, 512 * KiB, ActionLevel::highlight),
                                             rule(60, 1 * MiB, ActionLevel::notify)}))
                .build(harness);
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), c.usage);
        evaluate(harness, *engine, {});
        harness.advance(4.9);
        evaluate(harness, *engine, {});
        EXPECT_TRUE(harness.notifier.plans().empty()) << c.name;

        // No breach in this round: the held ones are released all the same.
        harness.advance(0.1);
        evaluate(harness, *engine, {});
        EXPECT_EQ(titles(harness.notifier), c.titles) << c.name;
        if (c.usage.size() == 3) {
            EXPECT_EQ(harness.notifier.plans()[0].apps, (Strings{"Sync", "Mail", "Maps"}));
        }
    }
}

// Changes the active profile's rule at `index` as the rules tab does.
void editRule(TollwardEngine& engine, std::size_t index,
              const std::function<void(TollwardRule&)>& change) {
    engine.editSettings([index, &change](TollwardSettings& settings) {
        std::vector<TollwardRule> rules = settings.rules();
        change(rules.at(index));
        settings.setRules(std::move(rules));
    });
}
void editFirstRule(TollwardEngine& engine, const std::function<void(TollwardRule&)>& change) {
    editRule(engine, 0, change);
}

// The one warning about Sync that went out, by its subtitle and style; none when `subtitle` is
// empty. An always-block ask is no warning.
void expectSyncWarned(const RecordingNotifier& notifier, const std::string& subtitle,
                      NotificationStyle style, const std::string& name) {
    std::vector<NotificationPlan> warnings = notifier.plans();
    std::erase_if(warnings, [](const NotificationPlan& plan) {
        return plan.title.ends_with("reaching for the hotspot");
    });
    if (subtitle.empty()) {
        EXPECT_TRUE(warnings.empty()) << name;
        return;
    }
    ASSERT_EQ(warnings.size(), 1u) << name;
    const NotificationPlan& plan = warnings[0];
    EXPECT_EQ(plan.title, "Sync is using a lot of data") << name;
    EXPECT_EQ(plan.subtitle, subtitle) << name;
    EXPECT_EQ(plan.style, style) << name;
}

// What the user may do while a breach of Sync is held, and the subtitle of the warning that goes
// out after it (empty: none).
struct HeldChange {
    const char* name;
    std::function<void(TollwardEngine&, Date)> change;
    const char* subtitle;
};

// The user holds Sync, or never limits it: nothing goes out.
std::vector<HeldChange> syncHeldByTheUser() {
    return {
        {"never limit",
         [](TollwardEngine& engine, Date) {
             engine.editSettings(
                 [](TollwardSettings& settings) { settings.setPolicy(AppPolicy::never, "Sync"); });
         },
         ""},
        {"snoozed", [](TollwardEngine& engine, Date) { engine.snooze("Sync"); }, ""},
        {"stop asking today",
         [](TollwardEngine& engine, Date now) { engine.muteAsks("Sync", now); }, ""},
        {"allowed until the transfer ends",
         [](TollwardEngine& engine, Date now) { engine.allowUntilTransferEnds("Sync", now); }, ""},
    };
}

TEST(TollwardEngineWarningsTests, AHeldBreachIsSentOnlyWhileItStillHoldsAtRelease) {
    std::vector<HeldChange> cases = {
        {"nothing changed", [](TollwardEngine&, Date) {}, "2.0 MB in 1min · limit 1.0 MB"},
        {"threshold raised, still crossed",
         [](TollwardEngine& engine, Date) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 3 * MiB / 2; });
         },
         "2.0 MB in 1min · limit 1.5 MB"},
        {"rule turned off",
         [](TollwardEngine& engine, Date) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.enabled = false; });
         },
         ""},
        {"rule deleted",
         [](TollwardEngine& engine, Date) {
             engine.editSettings([](TollwardSettings& settings) {
                 std::vector<TollwardRule> rules = settings.rules();
                 rules.erase(rules.begin());
                 settings.setRules(std::move(rules));
             });
         },
         ""},
        {"threshold raised above the usage",
         [](TollwardEngine& engine, Date) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 4 * MiB; });
         },
         ""},
        // A lone highlight shows nothing.
        {"turned down to a highlight",
         [](TollwardEngine& engine, Date) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.level = ActionLevel::highlight; });
         },
         ""},
    };
    std::ranges::move(syncHeldByTheUser(), std::back_inserter(cases));
    for (const ActionLevel level : {ActionLevel::ask, ActionLevel::notify}) {
        for (const HeldChange& c : cases) {
            EngineHarness harness;
            // A second rule Sync does not cross, so that deleting the first leaves a rule.
            const auto engine = EngineBuilder()
                                    .settings(settingsWithRules(
                                        {rule(60, 1 * MiB, level), rule(3600, 1024 * MiB, level)}))
                                    .build(harness);
            moveAndEvaluate(harness, *engine, "Sync", 2 * MiB);
            harness.advance(2);
            c.change(*engine, harness.clock.now());
            harness.advance(3);
            evaluate(harness, *engine, {});

            expectSyncWarned(harness.notifier, c.subtitle,
                             level == ActionLevel::ask ? NotificationStyle::persistent
                                                       : NotificationStyle::transient,
                             std::string(c.name) + " at " + std::string(label(level)));
        }
    }
}

// The rules derived for a 1 GB plan (1.5 MB a minute: notify; 11.9 MB an hour: ask), the hour's
// limit lowered by the user to 6 MB.
TollwardSettings derivedRulesWithALowerHour() {
    TollwardSettings settings;
    settings.setPlanGB(1);
    settings.rederiveRules();
    std::vector<TollwardRule> rules = settings.rules();
    rules.back().thresholdBytes = 6 * MiB;
    settings.setRules(std::move(rules));
    return settings;
}

void editHourRule(TollwardEngine& engine, const std::function<void(TollwardRule&)>& change) {
    editRule(engine, 1, change);
}

// An 8 MB burst crosses both rules: the hour's ask is held, the minute's notify is left behind
// its cool-down. What the user does in the 5 s the ask waits decides what goes out.
TEST(TollwardEngineWarningsTests, AHeldWarningGoesOutWhileAnyRuleStillStands) {
    std::vector<HeldChange> cases = {
        {"nothing changed", [](TollwardEngine&, Date) {}, "8.0 MB in 1h · limit 6.0 MB"},
        {"hour's limit raised",
         [](TollwardEngine& engine, Date) {
             editHourRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 10 * MiB; });
         },
         "8.0 MB in 1min · limit 1.5 MB"},
        {"hour's rule turned off",
         [](TollwardEngine& engine, Date) {
             editHourRule(engine, [](TollwardRule& rule) { rule.enabled = false; });
         },
         "8.0 MB in 1min · limit 1.5 MB"},
        {"hour's rule lowered to a highlight",
         [](TollwardEngine& engine, Date) {
             editHourRule(engine, [](TollwardRule& rule) { rule.level = ActionLevel::highlight; });
         },
         "8.0 MB in 1min · limit 1.5 MB"},
        {"limits re-derived",
         [](TollwardEngine& engine, Date) {
             engine.editSettings([](TollwardSettings& settings) { settings.rederiveRules(); });
         },
         "8.0 MB in 1min · limit 1.5 MB"},
        {"mainly used for heavy use, limits re-derived",
         [](TollwardEngine& engine, Date) {
             engine.editSettings([](TollwardSettings& settings) {
                 settings.setProfile(UsageProfile::heavy);
                 settings.rederiveRules();
             });
         },
         "8.0 MB in 1min · limit 2.7 MB"},
        {"always block",
         [](TollwardEngine& engine, Date) {
             engine.editSettings(
                 [](TollwardSettings& settings) { settings.setPolicy(AppPolicy::always, "Sync"); });
         },
         ""},
        {"paused from a notification",
         [](TollwardEngine& engine, Date) {
             engine.enforceNow({"Sync"}, EnforcementAction::suspend);
         },
         ""},
        {"quit from a notification",
         [](TollwardEngine& engine, Date) {
             engine.enforceNow({"Sync"}, EnforcementAction::terminate);
         },
         ""},
    };
    std::ranges::move(syncHeldByTheUser(), std::back_inserter(cases));
    for (const HeldChange& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder().settings(derivedRulesWithALowerHour()).build(harness);
        harness.processes.addProcess(4101);
        const auto table =
            processTable(harness, "4101 501 4101 /Applications/Sync.app/Contents/MacOS/Sync\n");
        EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 8 * MiB, {4101}}});
        evaluate(harness, *engine, table);
        harness.advance(2);
        c.change(*engine, harness.clock.now());
        harness.executor.runUntilIdle();
        harness.advance(3);
        evaluate(harness, *engine, table);

        const std::string subtitle = c.subtitle;
        expectSyncWarned(harness.notifier, subtitle,
                         subtitle.find("1h") != std::string::npos ? NotificationStyle::persistent
                                                                  : NotificationStyle::transient,
                         c.name);
    }
}

// The hour's ask gave way to the minute's notify: the cool-down holds off no more than that,
// so the ask, turned on again, is asked at once.
TEST(TollwardEngineWarningsTests, AWarningSentInPlaceOfAStrongerOneHoldsOffOnlyItsOwnLevel) {
    EngineHarness harness;
    const auto engine = EngineBuilder().settings(derivedRulesWithALowerHour()).build(harness);
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 8 * MiB, {}}});
    evaluate(harness, *engine, {});
    editHourRule(*engine, [](TollwardRule& rule) { rule.enabled = false; });
    harness.advance(5);
    evaluate(harness, *engine, {});
    harness.advance(5);
    evaluate(harness, *engine, {});

    editHourRule(*engine, [](TollwardRule& rule) { rule.enabled = true; });
    harness.advance(5);
    evaluate(harness, *engine, {});
    harness.advance(5);
    evaluate(harness, *engine, {});
    Strings subtitles;
    for (const auto& plan : harness.notifier.plans()) {
        subtitles.push_back(plan.subtitle);
    }
    EXPECT_EQ(subtitles, (Strings{"8.0 MB in 1min · limit 1.5 MB", "8.0 MB in 1h · limit 6.0 MB"}));
}

// Sync's ask is held; in its 5 s the user changes something and undoes it 4 s later, while Sync
// stays over. A warning dropped unsent holds nothing off; one the user answered holds as handled.
TEST(TollwardEngineWarningsTests, AWarningDroppedUnsentHoldsNothingOff) {
    const struct {
        const char* name;
        std::function<void(TollwardEngine&)> change;
        std::function<void(TollwardEngine&)> undo;
        Strings subtitles;
    } cases[] = {
        {"limit raised, then put back",
         [](TollwardEngine& engine) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 1024 * MiB; });
         },
         [](TollwardEngine& engine) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 1 * MiB; });
         },
         {"2.0 MB in 1min · limit 1.0 MB"}},
        {"rule turned off, then on",
         [](TollwardEngine& engine) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.enabled = false; });
         },
         [](TollwardEngine& engine) {
             editFirstRule(engine, [](TollwardRule& rule) { rule.enabled = true; });
         },
         {"2.0 MB in 1min · limit 1.0 MB"}},
        {"snoozed",
         [](TollwardEngine& engine) { engine.snooze("Sync"); },
         [](TollwardEngine&) {},
         {}},
    };
    for (const auto& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder()
                                .settings(settingsWithRules({rule(60, 1 * MiB, ActionLevel::ask)}))
                                .build(harness);
        moveAndEvaluate(harness, *engine, "Sync", 2 * MiB);
        harness.advance(2);
        c.change(*engine);
        harness.advance(3);
        evaluate(harness, *engine, {});
        EXPECT_TRUE(harness.notifier.plans().empty()) << c.name;
        harness.advance(1);
        c.undo(*engine);
        for (int pass = 0; pass < 2; ++pass) {
            harness.advance(5);
            evaluate(harness, *engine, {});
        }
        Strings subtitles;
        for (const auto& plan : harness.notifier.plans()) {
            EXPECT_EQ(plan.style, NotificationStyle::persistent) << c.name;
            subtitles.push_back(plan.subtitle);
        }
        EXPECT_EQ(subtitles, c.subtitles) << c.name;
    }
}

// The Log's lines about Sync's usage, oldest first.
Strings usageLines(const TollwardEngine& engine) {
    Strings lines = eventMessages(engine);
    std::erase_if(lines, [](const std::string& line) { return !line.starts_with("Sync used "); });
    return lines;
}

// Sync sends 0.55 MiB every `every` seconds for 300 s against a rule of 1 MiB in 30 s, looked at
// every 5 s. Sending every 28 s it hovers at the rule: each send lands 25 or 30 s after the one
// before, which puts it over the rule. When the batch lets the warning go 5 s later, after a 30 s
// gap the earlier send has left the window and the warning is dropped, or told at the level of
// a milder rule that still stands; after the first 25 s gap it has not, and the warning is sent.
// A steady stream is sent at once. Either way the Log, the badge and the trigger count tell of
// each warning sent, once, and the cool-down of what was sent holds off the rest.
TEST(TollwardEngineWarningsTests, TheLogTheBadgeAndTheTriggerCountFollowTheWarningsSent) {
    const struct {
        const char* name;
        std::vector<TollwardRule> rules;
        double every;
        std::size_t sent;
    } cases[] = {
        {"hovering at a warning", {rule(30, 1 * MiB, ActionLevel::notify)}, 28, 1},
        {"a steady stream at a warning", {rule(30, 1 * MiB, ActionLevel::notify)}, 5, 1},
        {"hovering at an ask", {rule(30, 1 * MiB, ActionLevel::ask)}, 28, 1},
        {"a steady stream at an ask", {rule(30, 1 * MiB, ActionLevel::ask)}, 5, 1},
        // The milder warning at the first send; the ask, each time it is dropped back to that
        // warning, is not told again, and told once when it still stands at its release.
        {"hovering at an ask over a milder warning",
         {rule(30, 1 * MiB, ActionLevel::ask), rule(60, MiB / 2, ActionLevel::notify)},
         28,
         2},
    };
    for (const auto& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder().settings(settingsWithRules(c.rules)).build(harness);
        const CallCounter badges(*engine, {EngineField::lastAlert});
        double nextSend = 0;
        for (double at = 0; at <= 300; at += 5) {
            std::uint64_t bytes = 0;
            for (; nextSend <= at; nextSend += c.every) {
                bytes += MiB * 55 / 100;
            }
            moveAndEvaluate(harness, *engine, "Sync", bytes);
            harness.advance(5);
        }

        ASSERT_EQ(harness.notifier.plans().size(), c.sent) << c.name;
        EXPECT_EQ(usageLines(*engine).size(), c.sent) << c.name;
        EXPECT_EQ(engine->liveness().triggerCount, static_cast<std::int64_t>(c.sent)) << c.name;
        EXPECT_EQ(badges.calls, static_cast<int>(c.sent)) << c.name;
        // At the release: the Log line and the badge bear its time.
        const auto told = std::ranges::find_if(engine->events(), [](const auto& event) {
            return event.message.starts_with("Sync used ");
        });
        ASSERT_NE(told, engine->events().end()) << c.name;
        EXPECT_EQ(told->at.secondsSince(engine->lastAlert()->firedAt), 0.0) << c.name;
        EXPECT_EQ(told->at.secondsSince(*engine->liveness().lastTriggerAt), 0.0) << c.name;
    }
}

// Sync's 8 MB burst crosses the hour's ask, held for 5 s while the user may change something:
// the Log, the badge and the trigger count tell of the warning that went out, or of none.
TEST(TollwardEngineWarningsTests, TheLogTellsOfTheWarningThatWentOut) {
    const struct {
        const char* name;
        std::function<void(TollwardEngine&)> change;
        const char* logged;  // empty: nothing
    } cases[] = {
        {"nothing changed", [](TollwardEngine&) {}, "Sync used 8.0 MB in 1h"},
        {"hour's limit raised",
         [](TollwardEngine& engine) {
             editHourRule(engine, [](TollwardRule& rule) { rule.thresholdBytes = 10 * MiB; });
         },
         "Sync used 8.0 MB in 1min"},
        {"both limits raised",
         [](TollwardEngine& engine) {
             for (const std::size_t index : {0u, 1u}) {
                 editRule(engine, index,
                          [](TollwardRule& rule) { rule.thresholdBytes = 100 * MiB; });
             }
         },
         ""},
        {"snoozed", [](TollwardEngine& engine) { engine.snooze("Sync"); }, ""},
    };
    for (const auto& c : cases) {
        EngineHarness harness;
        const auto engine = EngineBuilder().settings(derivedRulesWithALowerHour()).build(harness);
        const Date breachAt = harness.clock.now();
        moveAndEvaluate(harness, *engine, "Sync", 8 * MiB);
        harness.advance(2);
        c.change(*engine);
        harness.advance(3);
        evaluate(harness, *engine, {});

        const std::string logged = c.logged;
        EXPECT_EQ(usageLines(*engine), logged.empty() ? Strings{} : Strings{logged}) << c.name;
        EXPECT_EQ(engine->liveness().triggerCount, logged.empty() ? 0 : 1) << c.name;
        // The badge: Sync's, raised at the release.
        const auto& badge = engine->lastAlert();
        EXPECT_EQ(badge.has_value(), !logged.empty()) << c.name;
        if (badge) {
            EXPECT_EQ(badge->app, "Sync") << c.name;
            EXPECT_EQ(badge->bytes, 8 * MiB) << c.name;
            EXPECT_EQ(badge->firedAt.secondsSince(breachAt), 5.0) << c.name;
        }
    }
}

TEST(TollwardEngineWarningsTests, ABatchLeftWithOneAppNamesOnlyThatApp) {
    EngineHarness harness;
    const auto engine = EngineBuilder()
                            .settings(settingsWithRules({rule(60, 1 * MiB, ActionLevel::ask)}))
                            .build(harness);
    EngineTestAccess::recordUsage(*engine, harness.clock.now(),
                                  {{"Sync", 3 * MiB, {}}, {"Mail", 2 * MiB, {}}});
    evaluate(harness, *engine, {});
    harness.advance(2);
    engine->snooze("Sync");
    harness.advance(3);
    evaluate(harness, *engine, {});

    ASSERT_EQ(harness.notifier.plans().size(), 1u);
    const NotificationPlan& plan = harness.notifier.plans()[0];
    EXPECT_EQ(plan.title, "Mail is using a lot of data");
    EXPECT_EQ(plan.apps, Strings{"Mail"});
    EXPECT_EQ(plan.subtitle, "2.0 MB in 1min · limit 1.0 MB");
}

}  // namespace
}  // namespace tollward

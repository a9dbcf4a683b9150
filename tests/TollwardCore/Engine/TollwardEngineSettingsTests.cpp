#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Iso8601.hpp"
#include "TollwardCore/Storage/BudgetStore.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/CallCounter.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using testing::CallCounter;
using ::testing::ElementsAre;
using testing::EngineBuilder;
using testing::EngineHarness;
using testing::GB;
using testing::MB;

const MeteredStatus hotspot{true, "en5", "172.20.10.1", "Personal hotspot"};
const MeteredStatus homeWifi{false, "en0", "192.168.1.1", "Wi-Fi"};

std::string budgetFileOf(const std::string& id) {
    return "budget-" + id + ".json";
}

// The profile names in "settings.json", in stored order.
std::vector<std::string> storedProfileNames(const EngineHarness& harness) {
    const auto settings = harness.readJson("settings.json").value();
    std::vector<std::string> names;
    for (const auto& profile : settings["profiles"]) {
        names.push_back(profile["name"].get<std::string>());
    }
    return names;
}

TEST(TollwardEngineSettingsTests, AnEqualWriteTellsNobodyButStillSavesAndReapplies) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    CallCounter settings(*engine, {EngineField::settings});
    CallCounter budgetStatus(*engine, {EngineField::budgetStatus});
    const auto statusBefore = engine->budgetStatus();

    harness.advance(2 * 86400.0);
    engine->setSettings(engine->settings());

    EXPECT_EQ(settings.calls, 0);
    EXPECT_TRUE(harness.hasFile("settings.json"));
    // Re-applied: the budget status was recomputed for the new day.
    EXPECT_EQ(budgetStatus.calls, 1);
    EXPECT_NE(engine->budgetStatus(), statusBefore);
    EXPECT_EQ(engine->budgetStatus(), engine->budget().status(harness.clock.now(), Calendar()));
}

TEST(TollwardEngineSettingsTests, AnInPlaceChangeAlwaysTellsAndSaves) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    CallCounter settings(*engine, {EngineField::settings});
    engine->editSettings([](TollwardSettings&) {});
    EXPECT_EQ(settings.calls, 1);
    EXPECT_TRUE(harness.hasFile("settings.json"));

    engine->editSettings([](TollwardSettings& value) { value.snoozeMinutes = 30; });
    EXPECT_EQ(settings.calls, 2);
    EXPECT_EQ(harness.readJson("settings.json").value()["snoozeMinutes"], 30);
}

TEST(TollwardEngineSettingsTests, RulesSetTheLedgerRetention) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    auto settings = engine->settings();
    auto rules = settings.rules();
    rules[1].windowSeconds = 4 * 3600.0;
    settings.setRules(rules);
    engine->setSettings(settings);
    EXPECT_EQ(EngineTestAccess::ledger(*engine).retentionSeconds(), 4 * 3600.0);
}

TEST(TollwardEngineSettingsTests, SwitchingProfilesAndBackKeepsWhatTheLongRuleCounts) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const std::string home = engine->settings().activeProfile().id;
    engine->editSettings([](TollwardSettings& settings) {
        auto rules = settings.rules();
        rules[1].windowSeconds = 6 * 3600.0;
        settings.setRules(rules);
    });
    const Date start = harness.clock.now();
    EngineTestAccess::recordUsage(*engine, start, {{"Sync", 228 * MB, {4242}}});
    EngineTestAccess::recordUsage(*engine, start.adding(1800), {{"Sync", 12 * MB, {4242}}});
    const UsageLedger& ledger = EngineTestAccess::ledger(*engine);

    // An hour later a minute on a profile whose rules reach back an hour, then back.
    harness.advance(3660.0);
    const std::string travel = engine->addProfile("Travel");
    harness.advance(60.0);
    engine->selectProfile(home);
    EXPECT_EQ(ledger.total("Sync", 6 * 3600.0, harness.clock.now()), 240 * MB);

    // Once no profile has the long rule, the ledger keeps the hour alone again.
    engine->selectProfile(travel);
    engine->deleteProfile(home);
    EXPECT_EQ(ledger.retentionSeconds(), 3600.0);
    EXPECT_EQ(ledger.total("Sync", 6 * 3600.0, harness.clock.now()), 12 * MB);
}

TEST(TollwardEngineSettingsTests, PlanChangesReachTheBudgetWithTheCycleDayClamped) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    CallCounter budget(*engine, {EngineField::budget, EngineField::budgetStatus});

    auto settings = engine->settings();
    settings.setPlanGB(50);
    settings.setBillingCycleStartDay(31);
    engine->setSettings(settings);

    EXPECT_EQ(budget.calls, 1);
    EXPECT_EQ(engine->budget().planGB, 50);
    // The profile keeps what the user typed; the budget keeps a day every month has, as it
    // will after the next start reads its file.
    EXPECT_EQ(engine->settings().billingCycleStartDay(), 31);
    EXPECT_EQ(engine->budget().billingCycleStartDay, 28);
    const auto stored = harness.readJson("budget.json").value();
    EXPECT_EQ(stored["planGB"], 50);
    EXPECT_EQ(stored["billingCycleStartDay"], 28);
    EXPECT_EQ(engine->budgetStatus()->planBytes, 50ull * 1024 * 1024 * 1024);
    EXPECT_EQ(BudgetStore::load("budget.json", harness.directory.path()), engine->budget());
}

TEST(TollwardEngineSettingsTests, WritingTheBudgetSavesTheActiveProfilesFile) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    engine->editBudget([&harness](BudgetStore& budget) {
        budget.calibrate(5ull * 1024 * 1024 * 1024, harness.clock.now(), Calendar());
    });
    EXPECT_EQ(engine->budgetStatus()->usedBytes, 5ull * 1024 * 1024 * 1024);
    EXPECT_EQ(BudgetStore::load("budget.json", harness.directory.path()), engine->budget());
}

// A pass on the hotspot's en0 that read the interface's byte counter at `total`.
TickInputs hotspotPass(std::uint64_t total) {
    TickInputs inputs;
    inputs.status = {true, "en0", "172.20.10.1", "en0 · hotspot"};
    inputs.sampled = true;
    inputs.nettopCSV = "";
    inputs.interfaceCounter = InterfaceCounter{total, 0};
    return inputs;
}

std::string calibrationEnded(std::int64_t offset) {
    return "calibration offset of " + std::to_string(offset) +
           " bytes set back to 0 — it was made in an earlier billing cycle";
}

TEST(TollwardEngineSettingsTests, ANewCycleCountsOnlyItsOwnDaysWhateverTheLastCalibration) {
    // 2024-03-31 23:00 UTC; the plan is 30 GB and its cycles start on the 1st.
    constexpr Date lastHourOfMarch = Date::fromUnixTime(1711926000.0);
    const struct {
        const char* name;
        std::uint64_t carrier;
        std::int64_t offset;
    } cases[] = {
        {"the carrier counted more", 3 * GB, static_cast<std::int64_t>(3 * GB - 120 * MB)},
        {"the carrier counted less", 20 * MB, -static_cast<std::int64_t>(100 * MB)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness(lastHourOfMarch);
        const auto engine = harness.makeEngine();
        const auto calibrate = [&harness, &engine](std::uint64_t carrier) {
            engine->editBudget([&harness, carrier](BudgetStore& budget) {
                budget.calibrate(carrier, harness.clock.now(), Calendar());
            });
        };
        EngineTestAccess::apply(*engine, hotspotPass(0));
        harness.advance(30 * 60.0);
        EngineTestAccess::apply(*engine, hotspotPass(120 * MB));
        harness.advance(11 * 60.0);
        calibrate(c.carrier);
        ASSERT_EQ(engine->budget().calibrationOffsetBytes, c.offset);
        ASSERT_EQ(engine->budgetStatus()->usedBytes, c.carrier);

        // 00:01 on 1 April: the reading across the cycle start is a gap, the next one counts.
        harness.advance(20 * 60.0);
        EngineTestAccess::apply(*engine, hotspotPass(130 * MB));
        harness.advance(60.0);
        EngineTestAccess::apply(*engine, hotspotPass(154 * MB));
        EXPECT_EQ(engine->budgetStatus()->usedBytes, 24 * MB);
        // The whole plan over today and the 29 whole days left.
        EXPECT_EQ(engine->dailyStatus()->allowanceBytes, GB);
        EXPECT_EQ(engine->budget().calibrationOffsetBytes, 0);
        EXPECT_EQ(harness.readJson("budget.json").value()["calibrationOffsetBytes"], 0);
        EXPECT_THAT(harness.log.sink().messages("storage"),
                    ElementsAre(calibrationEnded(c.offset)));

        // The next day: what the first day left, over today and the 28 whole days left.
        harness.advance(86400.0);
        EngineTestAccess::apply(*engine, hotspotPass(162 * MB));
        EXPECT_EQ(engine->budgetStatus()->usedBytes, 32 * MB);
        EXPECT_EQ(engine->dailyStatus()->allowanceBytes, (30 * GB - 24 * MB) / 29);

        // A calibration in this cycle holds for it, and "Clear" ends it.
        calibrate(c.carrier);
        harness.advance(60.0);
        EngineTestAccess::apply(*engine, hotspotPass(170 * MB));
        EXPECT_EQ(engine->budgetStatus()->usedBytes, c.carrier + 8 * MB);
        engine->editBudget([](BudgetStore& budget) { budget.clearCalibration(); });
        EXPECT_EQ(engine->budgetStatus()->usedBytes, 40 * MB);
        EXPECT_EQ(harness.log.sink().messages("storage").size(), 1u);
    }
}

// An ISO 8601 time with its zone's offset, as the user's clock showed it.
Date at(const char* text) {
    return Iso8601::parse(text).value();
}

TEST(TollwardEngineSettingsTests, ACalibrationStaysInTheCycleTheUserSawWhateverTheZoneOrClock) {
    const char* const kolkata = "IST-5:30";
    const char* const losAngeles = "PST8PDT,M3.2.0,M11.1.0";
    const char* const utc = "UTC0";
    const std::string gb = std::to_string(GB);
    // Matched at 02:00 on 17 March in Kolkata, the first hours of a cycle that starts on the 17th.
    const Date earlyInKolkata = at("2024-03-17T02:00:00+05:30");
    const struct {
        const char* name;
        std::int64_t cycleDay;
        // Where and when the user matched 1 GB, or where and when the engine first read `file`
        // (the clock's reading, which may be wrong).
        const char* madeIn;
        Date madeAt;
        std::string file;
        // Seconds the clock is put back (negative: forward) after the calibration.
        double clockSetBack;
        // Whether the program was stopped across the move and started again at `readAt`.
        bool restarted;
        const char* readIn;
        Date readAt;
        bool keptAtRead;
        // While kept, the start of the cycle that ends it.
        std::optional<Date> endsAt;
    } cases[] = {
        {"made in Kolkata, read in Los Angeles", 17, kolkata, earlyInKolkata, "", 0, true,
         losAngeles, at("2024-03-18T09:00:00-07:00"), true, at("2024-04-17T00:00:00-07:00")},
        {"made late in Los Angeles, read in Kolkata", 17, losAngeles,
         at("2024-03-16T20:00:00-07:00"), "", 0, true, kolkata, at("2024-03-17T09:00:00+05:30"),
         false, std::nullopt},
        // The clock ran an hour fast: March's figure was matched at 23:30 on 31 March.
        {"the clock put right while running", 1, utc, at("2024-04-01T00:30:00Z"), "", 3600, false,
         utc, at("2024-03-31T23:31:00Z"), true, at("2024-04-01T00:00:00Z")},
        {"the clock put right while stopped", 1, utc, at("2024-04-01T00:30:00Z"), "", 3600, true,
         utc, at("2024-03-31T23:40:00Z"), true, at("2024-04-01T00:00:00Z")},
        {"the clock put forward into the next cycle", 1, utc, at("2024-03-31T23:30:00Z"), "", -3600,
         false, utc, at("2024-04-01T00:31:00Z"), false, std::nullopt},
        {"a dated file first read in Kolkata, then in Los Angeles", 17, kolkata,
         at("2024-03-17T09:00:00+05:30"),
         R"({"billingCycleStartDay": 17, "days": [], "calibrationOffsetBytes": )" + gb +
             R"(, "calibratedAt": )" + std::to_string(earlyInKolkata.secondsSince2001()) + "}",
         0, true, losAngeles, at("2024-03-18T09:00:00-07:00"), true,
         at("2024-04-17T00:00:00-07:00")},
        {"an undated file read in Los Angeles", 17, losAngeles, at("2024-03-18T09:00:00-07:00"),
         R"({"billingCycleStartDay": 17, "calibrationOffsetBytes": )" + gb + "}", 0, true,
         losAngeles, at("2024-03-19T09:00:00-07:00"), true, at("2024-04-17T00:00:00-07:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness(c.madeAt);
        std::optional<testing::ScopedTimeZone> zone;
        zone.emplace(c.madeIn);
        if (!c.file.empty()) {
            harness.writeFile("budget.json", c.file);
        }
        auto engine = harness.makeEngine();
        // Passes on a counter that does not move: only the calibration counts.
        const auto used = [&harness, &engine] {
            EngineTestAccess::apply(*engine, hotspotPass(500 * MB));
            return engine->budgetStatus()->usedBytes;
        };
        engine->editSettings(
            [&c](TollwardSettings& settings) { settings.setBillingCycleStartDay(c.cycleDay); });
        EngineTestAccess::apply(*engine, hotspotPass(500 * MB));
        if (c.file.empty()) {
            engine->editBudget([&engine](BudgetStore& budget) {
                budget.calibrate(GB, engine->currentTime(), engine->calendar());
            });
        }
        ASSERT_EQ(used(), GB);

        if (c.restarted) {
            engine.reset();
        }
        harness.clock.shift(-c.clockSetBack);
        if (!c.restarted) {
            (void)used();  // the pass that sees the clock moved
        }
        if (!c.restarted && c.clockSetBack > 0) {
            // Moved back with the clock, and saved at once.
            EXPECT_EQ(harness.readJson("budget.json").value()["calibratedDay"],
                      engine->calendar().dayKey(c.madeAt.adding(-c.clockSetBack)));
        }
        zone.reset();
        zone.emplace(c.readIn);
        harness.advance(c.readAt.secondsSince(harness.clock.now()));
        if (c.restarted) {
            engine = harness.makeEngine();
        }
        EXPECT_EQ(used(), c.keptAtRead ? GB : 0);
        if (c.endsAt) {
            harness.advance(c.endsAt->adding(-60).secondsSince(harness.clock.now()));
            EXPECT_EQ(used(), GB) << "a minute before its cycle ends";
            EXPECT_THAT(harness.log.sink().messages("storage"), ::testing::IsEmpty());
            harness.advance(120);
            EXPECT_EQ(used(), 0u) << "a minute after";
        }
        EXPECT_THAT(harness.log.sink().messages("storage"),
                    ElementsAre(calibrationEnded(static_cast<std::int64_t>(GB))));
        EXPECT_EQ(harness.readJson("budget.json").value()["calibrationOffsetBytes"], 0);
    }
}

// The clock ran an hour fast and was put right just after midnight; the user matches April's
// figure before the next pass. That pass sees the clock went back, but the calibration was made
// after it did: it stays in April.
TEST(TollwardEngineSettingsTests, ACalibrationMadeJustAfterTheClockWentBackStaysInItsCycle) {
    EngineHarness harness(at("2024-04-01T01:10:00Z"));
    const auto engine = harness.makeEngine();
    EngineTestAccess::apply(*engine, hotspotPass(500 * MB));
    harness.clock.shift(-3600);
    engine->editBudget([&engine](BudgetStore& budget) {
        budget.calibrate(GB, engine->currentTime(), engine->calendar());
    });
    EngineTestAccess::apply(*engine, hotspotPass(500 * MB));
    EXPECT_EQ(engine->budgetStatus()->usedBytes, GB);
    EXPECT_EQ(engine->budget().calibratedDay, "2024-04-01");
}

TEST(TollwardEngineSettingsTests, ProfilesAddSelectRenameAndDelete) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const std::string home = engine->settings().activeProfile().id;

    // Added while not metered: active at once, with a budget file of its own.
    const std::string travel = engine->addProfile("Travel");
    EXPECT_EQ(engine->settings().activeProfileID, travel);
    EXPECT_EQ(engine->events().front().message, "Switched to plan profile \"Travel\"");
    EXPECT_EQ(storedProfileNames(harness), (std::vector<std::string>{"My plan", "Travel"}));
    EXPECT_EQ(harness.readJson("settings.json").value()["activeProfileID"], travel);
    EXPECT_TRUE(harness.hasFile("budget.json"));
    EXPECT_TRUE(harness.hasFile(budgetFileOf(travel)));
    EXPECT_EQ(engine->budget(), BudgetStore(30, 1));
    EXPECT_TRUE(engine->settings().lastProfileByInterface.empty());

    // Selected on the hotspot: remembered for its interface.
    EngineTestAccess::setStatus(*engine, hotspot);
    engine->selectProfile(home);
    EXPECT_EQ(engine->settings().lastProfileByInterface.at("en5"), home);
    engine->selectProfile(travel);
    EXPECT_EQ(harness.readJson("settings.json").value()["lastProfileByInterface"]["en5"], travel);

    // Selected at home: nothing remembered.
    EngineTestAccess::setStatus(*engine, homeWifi);
    engine->selectProfile(home);
    EXPECT_EQ(engine->settings().lastProfileByInterface,
              (std::map<std::string, std::string>{{"en5", travel}}));
    EXPECT_EQ(harness.readJson("settings.json").value()["activeProfileID"], home);

    // The active profile again: nothing happens.
    const auto eventCount = engine->events().size();
    engine->selectProfile(home);
    engine->selectProfile("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(engine->events().size(), eventCount);

    // Renamed through the settings.
    auto renamed = engine->settings();
    renamed.profiles[1].name = "Travel EU";
    engine->setSettings(renamed);
    EXPECT_EQ(storedProfileNames(harness), (std::vector<std::string>{"My plan", "Travel EU"}));

    // Deleting the active one switches away first, then forgets it everywhere.
    engine->selectProfile(travel);
    engine->deleteProfile(travel);
    EXPECT_EQ(engine->settings().activeProfileID, home);
    EXPECT_EQ(engine->events()[0].message, "Deleted plan profile \"Travel EU\"");
    EXPECT_EQ(engine->events()[1].message, "Switched to plan profile \"My plan\"");
    EXPECT_EQ(storedProfileNames(harness), (std::vector<std::string>{"My plan"}));
    EXPECT_TRUE(harness.readJson("settings.json").value()["lastProfileByInterface"].empty());
    EXPECT_FALSE(harness.hasFile(budgetFileOf(travel)));
    EXPECT_TRUE(harness.hasFile("budget.json"));

    // The last profile stays.
    engine->deleteProfile(home);
    EXPECT_EQ(engine->settings().profiles.size(), 1u);
    EXPECT_EQ(engine->events()[0].message, "Deleted plan profile \"Travel EU\"");
    EXPECT_TRUE(harness.hasFile("budget.json"));
}

TEST(TollwardEngineSettingsTests, ABudgetFileIsRemovedOnlyWhenNoProfileNeedsIt) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const std::string first = engine->settings().activeProfile().id;
    const std::string second = engine->addProfile("Second");
    // A third profile that shares the second one's file, as a hand-edited settings file may.
    auto settings = engine->settings();
    auto sharing = PlanProfile::makeAdditional("Sharing");
    sharing.budgetFile = budgetFileOf(second);
    settings.profiles.push_back(sharing);
    engine->setSettings(settings);

    engine->deleteProfile(second);
    EXPECT_TRUE(harness.hasFile(budgetFileOf(second)));
    // The first profile's "budget.json" stays even when that profile goes.
    engine->deleteProfile(first);
    EXPECT_TRUE(harness.hasFile("budget.json"));
    EXPECT_EQ(engine->settings().activeProfile().name, "Sharing");
}

TEST(TollwardEngineSettingsTests, SwitchingStartsFromTheProfilesOwnBudget) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const std::string home = engine->settings().activeProfile().id;
    const std::string travel = engine->addProfile("Travel");

    // Travel's file holds used days and a counter baseline; home's file is damaged.
    BudgetStore travelBudget(30, 1, {}, 1000,
                             BudgetStore::InterfaceReading{"en5", 4096, harness.clock.now()});
    engine->setBudget(travelBudget);
    harness.writeFile("budget.json", "{not json");
    auto settings = engine->settings();
    settings.profiles[0].planGB = 12;
    settings.profiles[0].billingCycleStartDay = 0;
    engine->setSettings(settings);

    engine->selectProfile(home);
    EXPECT_EQ(engine->budget(), BudgetStore(12, 1));
    EXPECT_EQ(BudgetStore::load("budget.json", harness.directory.path()), BudgetStore(12, 1));

    engine->selectProfile(travel);
    EXPECT_EQ(engine->budget().calibrationOffsetBytes, 1000);
    // Counter readings taken while another profile was active are not charged here.
    EXPECT_FALSE(engine->budget().interfaceBaseline.has_value());
}

TEST(TollwardEngineSettingsTests, ObserversHearOfAProfileSwitchOnceItIsComplete) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const std::string home = engine->settings().activeProfile().id;
    const std::string travel = engine->addProfile("Travel");
    EngineTestAccess::setStatus(*engine, hotspot);

    std::vector<std::string> seen;
    const auto subscription =
        engine->observe({EngineField::settings, EngineField::events, EngineField::budget},
                        [&](const EngineFields&) {
                            seen.push_back(engine->settings().activeProfile().name + " / " +
                                           engine->events().front().message);
                            // A view writing back what it shows changes nothing more.
                            engine->setSettings(engine->settings());
                        });
    engine->selectProfile(home);
    EXPECT_EQ(seen, std::vector<std::string>{"My plan / Switched to plan profile \"My plan\""});
    EXPECT_EQ(engine->settings().activeProfileID, home);
    EXPECT_EQ(engine->settings().lastProfileByInterface.at("en5"), home);
    EXPECT_NE(travel, home);
}

TEST(TollwardEngineSettingsTests, EffectiveActionOverEditionAndSandbox) {
    struct Case {
        Capabilities capabilities;
        EnforcementAction chosen;
        EnforcementAction effective;
    };
    const Case cases[] = {
        {{AppEdition::pro, false, true}, EnforcementAction::kill, EnforcementAction::kill},
        {{AppEdition::pro, false, true}, EnforcementAction::warn, EnforcementAction::warn},
        {{AppEdition::pro, true, false}, EnforcementAction::suspend, EnforcementAction::warn},
        {{AppEdition::appStore, false, false},
         EnforcementAction::terminate,
         EnforcementAction::warn},
        {{AppEdition::appStore, true, false}, EnforcementAction::suspend, EnforcementAction::warn},
    };
    EngineHarness harness;
    for (const auto& c : cases) {
        TollwardSettings settings;
        settings.enforcementAction = c.chosen;
        const auto engine =
            EngineBuilder().capabilities(c.capabilities).settings(settings).build(harness);
        EXPECT_EQ(engine->effectiveAction(), c.effective);
    }
}

}  // namespace
}  // namespace tollward

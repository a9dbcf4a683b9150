/*
 * Tests how the engine holds an app back for the user: snoozes for a number of minutes, mutes that
 * end at the next local midnight, and allowances that last until watching resumes. Each test
 * builds a fresh engine through an EngineHarness, acts through the engine's public calls, then
 * checks the stored deadline, the newest event, the saved settings.json and whether the app counts
 * as held at chosen times. CallCounter counts writes to a named engine field, so a test can prove
 * a change was or was not saved. EngineTestAccess reaches the internal checks: holding, mute
 * expiry and applying one pass of inputs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "tests/TollwardCore/Engine/SamplingFixture.hpp"
#include "tests/support/CallCounter.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using testing::CallCounter;
using testing::EngineHarness;

// Asks whether the user has held the app at the given time, so each check reads as one call.
bool held(const TollwardEngine& engine, const std::string& app, Date at) {
    return EngineTestAccess::isHeldByUser(engine, app, at);
}

TEST(TollwardEngineHoldsTests, ASnoozeHoldsForItsMinutesAndEndsExactlyAtItsEnd) {
    struct Case {
        std::optional<double> minutes;
        double heldSeconds;
        const char* message;
    };
    // No minutes gives 900 seconds. 2.5 minutes gives 150 seconds, but the message drops the
    // fraction and says 2min. Zero minutes puts the deadline at the start, so the app is never
    // held.
    const Case cases[] = {
        {std::nullopt, 900, "Mail snoozed for 15min"},
        {2.5, 150, "Mail snoozed for 2min"},
        {0, 0, "Mail snoozed for 0min"},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        const auto engine = harness.makeEngine();
        // Exactly one write to snoozedUntil is expected for each snooze.
        CallCounter snoozes(*engine, {EngineField::snoozedUntil});
        const Date start = harness.clock.now();

        engine->snooze("Mail", c.minutes);

        EXPECT_EQ(engine->events().front().message, c.message);
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::info);
        EXPECT_EQ(engine->snoozedUntil().at("Mail"), start.adding(c.heldSeconds));
        EXPECT_EQ(snoozes.calls, 1);
        // The deadline is exclusive: the app is held before it, and no longer held at it or after
        // it.
        EXPECT_EQ(held(*engine, "Mail", start), c.heldSeconds > 0) << c.message;
        EXPECT_FALSE(held(*engine, "Mail", start.adding(c.heldSeconds))) << c.message;
        EXPECT_FALSE(held(*engine, "Mail", start.adding(c.heldSeconds + 1))) << c.message;
        // A snooze of one app leaves every other app unheld.
        EXPECT_FALSE(held(*engine, "Other", start));
    }
}

TEST(TollwardEngineHoldsTests, ALaterSnoozeReplacesTheEarlierOne) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const Date start = harness.clock.now();
    engine->snooze("Mail", 60);
    engine->snooze("Mail", 1);
    // The 1-minute snooze yields 60 seconds, so it overwrites the earlier 60-minute deadline even
    // though that one was longer.
    EXPECT_EQ(engine->snoozedUntil().at("Mail"), start.adding(60));
}

// A mute ends at the next local midnight, whatever length the day has: here the day on which
// clocks go forward, 23 hours long.
TEST(TollwardEngineHoldsTests, AMuteEndsAtTheNextLocalMidnightAcrossAShortDay) {
    struct Case {
        double unixNow;
        double unixDeadline;
    };
    const Case cases[] = {
        // Saturday 23:59 EST, the evening before the change: one minute.
        {1710046740, 1710046800},
        // Sunday 00:01 EST: the rest of a 23-hour day.
        {1710046860, 1710129600},
        // Sunday 23:59 EDT: one minute again.
        {1710129540, 1710129600},
    };
    for (const Case& c : cases) {
        // The harness clock starts at this Unix time, and the zone below uses US Eastern rules,
        // with daylight time starting on the second Sunday of March.
        EngineHarness harness(Date::fromUnixTime(c.unixNow));
        const testing::ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
        const auto engine = harness.makeEngine();
        const Date now = harness.clock.now();

        const Date deadline = engine->muteAsks("Sync", now);

        EXPECT_EQ(deadline, Date::fromUnixTime(c.unixDeadline)) << c.unixNow;
        EXPECT_EQ(engine->settings().mutedAsksUntil.at("Sync"), deadline);
        // The saved file stores the deadline as seconds since 2001.
        EXPECT_EQ(harness.readJson("settings.json").value()["mutedAsksUntil"]["Sync"],
                  deadline.secondsSince2001());
        EXPECT_EQ(engine->events().front().message,
                  "Sync muted until midnight — its policy is unchanged");
        EXPECT_EQ(engine->muteDeadline("Sync", now), deadline);
        // Once the asked time reaches the deadline, no mute deadline is reported.
        EXPECT_EQ(engine->muteDeadline("Sync", deadline), std::nullopt);
        EXPECT_TRUE(held(*engine, "Sync", now));
        EXPECT_FALSE(held(*engine, "Sync", deadline));
        // The app's policy is left as it was.
        EXPECT_EQ(engine->settings().appPolicies.policy("Sync"), AppPolicy::global);
    }
}

TEST(TollwardEngineHoldsTests, UnmutingSavesAlwaysAndLogsOnlyAMuteThatWasThere) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const Date now = harness.clock.now();
    // Removing the file first shows that unmuting writes settings even when nothing was muted,
    // while it logs no event.
    std::filesystem::remove(harness.directory.path() / "settings.json");
    const auto eventCount = engine->events().size();

    engine->unmuteAsks("Sync");
    EXPECT_EQ(engine->events().size(), eventCount);
    EXPECT_TRUE(harness.hasFile("settings.json"));

    engine->muteAsks("Sync", now);
    engine->unmuteAsks("Sync");
    EXPECT_EQ(engine->events().front().message, "Sync will be asked about again");
    EXPECT_FALSE(held(*engine, "Sync", now));
    EXPECT_TRUE(harness.readJson("settings.json").value()["mutedAsksUntil"].empty());
}

TEST(TollwardEngineHoldsTests, ExpiringMutesTouchesTheSettingsOnlyWhenOneEnded) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const Date now = harness.clock.now();
    engine->muteAsks("Sync", now);
    // One hour before Sync's deadline, so the two mutes end at different times.
    const Date earlier = engine->settings().mutedAsksUntil.at("Sync").adding(-3600);
    engine->editSettings(
        [&](TollwardSettings& settings) { settings.mutedAsksUntil["Earlier"] = earlier; });
    // The counter starts after the edit, so the edit's own save is not counted.
    CallCounter settings(*engine, {EngineField::settings});
    const auto eventCount = engine->events().size();

    // One second before the earlier deadline nothing has ended, so settings are not written.
    EngineTestAccess::expireMutes(*engine, earlier.adding(-1));
    EXPECT_EQ(settings.calls, 0);

    // A mute that ends exactly now is over.
    EngineTestAccess::expireMutes(*engine, earlier);
    EXPECT_EQ(settings.calls, 1);
    EXPECT_FALSE(engine->settings().mutedAsksUntil.contains("Earlier"));
    EXPECT_TRUE(engine->settings().mutedAsksUntil.contains("Sync"));
    const auto stored = harness.readJson("settings.json").value()["mutedAsksUntil"];
    EXPECT_FALSE(stored.contains("Earlier"));
    EXPECT_TRUE(stored.contains("Sync"));
    // Expiring a mute logs no event.
    EXPECT_EQ(engine->events().size(), eventCount);
}

// Set back, a mute for today ends by the next midnight after the new time; one that already
// does is left alone and nothing is saved.
TEST(TollwardEngineHoldsTests, AClockSetBackEndsAMuteByTheNextMidnightAfterTheNewTime) {
    constexpr double day = 86400;
    struct Case {
        double shift;
        double moved;  // how far the deadline moves
    };
    // From 12:00; the mute ends at the next midnight.
    const Case cases[] = {
        {-3600, 0},
        // To 00:00 of the same day, whose next midnight is still the mute's.
        {-day / 2, 0},
        {-day / 2 - 1, -day},
        {-30 * day, -30 * day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        EngineHarness harness;
        const auto engine = harness.makeEngine();
        const Date deadline = engine->muteAsks("Sync", harness.clock.now());
        // The last reading before the clock goes back.
        engine->snooze("Mail", 1);
        CallCounter settings(*engine, {EngineField::settings});
        // With the file gone, its absence afterwards proves that nothing was saved when the
        // deadline stays put.
        std::filesystem::remove(harness.directory.path() / "settings.json");

        harness.clock.shift(c.shift);
        // This snooze gives the engine a reading of the shifted clock; the checks below show the
        // mute has been bounded by then.
        engine->snooze("Mail", 1);

        const Date expected = deadline.adding(c.moved);
        EXPECT_EQ(engine->muteDeadline("Sync", harness.clock.now()), expected);
        EXPECT_EQ(settings.calls, c.moved != 0 ? 1 : 0);
        if (c.moved != 0) {
            EXPECT_EQ(harness.readJson("settings.json").value()["mutedAsksUntil"]["Sync"],
                      expected.secondsSince2001());
        } else {
            EXPECT_FALSE(harness.hasFile("settings.json"));
        }
    }
}

// The clock went back while the program was not running: the first pass bounds the saved mute.
TEST(TollwardEngineHoldsTests, AMuteSavedBeforeTheClockWentBackIsBoundedAtTheFirstPass) {
    EngineHarness harness;
    // The first engine saves the mute. The second engine, made after the clock moves back 30 days,
    // loads it from settings.
    const Date deadline = harness.makeEngine()->muteAsks("Sync", harness.clock.now());
    harness.clock.shift(-30 * 86400.0);
    const auto engine = harness.makeEngine();

    TickInputs pass = testing::passOn("en0", true);
    // nettopCSV is cleared, so the pass carries no nettop output.
    pass.nettopCSV = "";
    EngineTestAccess::apply(*engine, pass);

    // This matches the 30-day set-back case above: the saved deadline moves back by the same 30
    // days, both in memory and on disk.
    const Date expected = deadline.adding(-30 * 86400.0);
    EXPECT_EQ(engine->settings().mutedAsksUntil.at("Sync"), expected);
    EXPECT_EQ(harness.readJson("settings.json").value()["mutedAsksUntil"]["Sync"],
              expected.secondsSince2001());
}

TEST(TollwardEngineHoldsTests, AnAllowanceHoldsUntilWatchingResumesOnce) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const Date now = harness.clock.now();

    engine->allowUntilTransferEnds("Xcode", now);
    EXPECT_EQ(engine->events().front().message, "Xcode allowed until this transfer finishes");
    // Held whatever the time: only the transfer's end or the user ends it.
    EXPECT_TRUE(held(*engine, "Xcode", now.adding(86400)));

    engine->resumeWatching("Xcode");
    // The second call logs nothing: the newest event is the resume and the next is the allowance,
    // so only a hold that was present is reported.
    engine->resumeWatching("Xcode");
    EXPECT_EQ(engine->events()[0].message, "Xcode is being watched again");
    EXPECT_EQ(engine->events()[1].message, "Xcode allowed until this transfer finishes");
    EXPECT_FALSE(held(*engine, "Xcode", now));
}

}  // namespace
}  // namespace tollward

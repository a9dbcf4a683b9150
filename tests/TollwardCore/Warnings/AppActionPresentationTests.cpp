/*
 * Builds an `AppActionSummary` from an app's `EnforcementHistory` and checks the text shown for
 * it. `lines` gives the full list of detail lines in a fixed order, while `panelLine` picks the
 * single line with the highest priority, or none. The fixture fixes the time zone and the clock at
 * `morning`, so times shown on the clock are predictable. Separate tests check the elapsed-time
 * text from `relative` and the last-action sentence from `lastActionLine`.
 */
#include "TollwardCore/Warnings/AppActionPresentation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/ByteUnits.hpp"
#include "tests/support/ScopedTimeZone.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using Kind = EnforcementHistory::Kind;
using Record = EnforcementHistory::Record;
using testing::MB;

// 2001-01-02 10:00:00 UTC.
const Date morning(86'400 + 10 * 3600);

// Expected texts reused across several tests.
const std::string noActions = "No tollward actions in the last 6 h.";
const std::string loopLine =
    "Loop breaker on: quit/force-quit is downgraded to pause, so restarts stop burning data and "
    "downloads can finish.";
const std::string alwaysLine =
    "It is set to always block on hotspot, so the tollward asks as soon as it moves more than "
    "256 KB in a minute \u2014 it does not wait for a limit to be crossed.";

class AppActionPresentationTests : public ::testing::Test {
protected:
    // Under the POSIX zone "CET-1" the clock is one hour ahead of UTC, so `morning` shows as
    // 11:00. The member is declared before `calendar_`, so the zone is already set when
    // `calendar_` is built.
    testing::ScopedTimeZone zone_{"CET-1"};
    Calendar calendar_;

    std::vector<std::string> lines(const AppActionSummary& summary) const {
        return AppActionPresentation::lines(summary, morning, calendar_);
    }
    std::optional<std::string> panel(const AppActionSummary& summary) const {
        return AppActionPresentation::panelLine(summary, morning, calendar_);
    }
};

TEST_F(AppActionPresentationTests, SummaryCountsTheAppsLastSixHours) {
    EnforcementHistory history;
    // The 7-hour-old record falls outside the six-hour window and the lower-case "photos" record
    // is another app. That leaves two enforcements, 100 MB plus 200 MB for a total of 300 MB, and
    // one ask of 3 MB. Records whose kind is left empty count as enforcements.
    history.records = {
        {"Photos", morning.adding(-7 * 3600), 900 * MB, EnforcementAction::terminate, "1h", {}, {}},
        {"Photos", morning.adding(-5 * 3600), 100 * MB, EnforcementAction::terminate, "1h", {}, {}},
        {"Photos", morning.adding(-3600), 200 * MB, EnforcementAction::suspend, "1h", true,
         Kind::enforced},
        {"Photos", morning.adding(-600), 3 * MB, std::nullopt, std::nullopt, {}, Kind::asked},
        {"photos", morning.adding(-60), 50 * MB, EnforcementAction::kill, "1h", {}, {}},
    };
    const AppActionSummary summary("Photos", history, morning, AppPolicy::always, true,
                                   morning.adding(1800), false, std::string("system process"),
                                   false, std::nullopt);

    AppActionSummary expected;
    expected.enforcementCount = 2;
    expected.wastedBytesFloor = 300 * MB;
    expected.askCount = 1;
    expected.askedBytesFloor = 3 * MB;
    // The last record is the latest enforcement, not the ask that came after it.
    expected.lastRecord = history.records[2];
    expected.loopBreakerActive = true;
    expected.protectedReason = "system process";
    expected.policy = AppPolicy::always;
    expected.isChronic = true;
    expected.snoozedUntil = morning.adding(1800);
    EXPECT_EQ(summary, expected);

    // The snooze ends 1800 s after 11:00 local time, hence "11:30".
    EXPECT_THAT(lines(summary),
                ElementsAre("Snoozed until 11:30 \u2014 rules ignore it until then.",
                            "Auto-enforced 2\u00D7 in the last 6 h \u00B7 \u2265 300.0 MB across "
                            "those hits.",
                            "Last: paused 1 h ago after 200.0 MB in 1h (downgraded by loop "
                            "breaker).",
                            "Asked you 1\u00D7 in the last 6 h \u00B7 \u2265 3.0 MB across those "
                            "asks.",
                            alwaysLine, loopLine, "Not enforced \u2014 protected (system process).",
                            "Slow but steady: keeps a high total over the long window without "
                            "ever spiking."));
    // On the panel, the loop breaker takes priority over the snooze, the counts and the
    // protection.
    EXPECT_EQ(panel(summary), "Repeat offender: force-quit is downgraded to pause.");

    // An app with no records, given only default arguments, yields a summary equal to the default
    // one.
    const AppActionSummary stranger("Mail", history, morning, AppPolicy::global, false,
                                    std::nullopt, false, std::nullopt, false, std::nullopt);
    EXPECT_EQ(stranger, AppActionSummary());
}

TEST_F(AppActionPresentationTests, QuietAppsSayNothingHappened) {
    EXPECT_THAT(lines(AppActionSummary()), ElementsAre(noActions));
    EXPECT_EQ(panel(AppActionSummary()), std::nullopt);

    AppActionSummary chronic;
    chronic.isChronic = true;
    EXPECT_THAT(lines(chronic),
                ElementsAre("Slow but steady: keeps a high total over the long window without "
                            "ever spiking."));

    AppActionSummary ended;
    // A snooze that ends exactly now and a mute that has already passed both count as over.
    ended.snoozedUntil = morning;
    ended.mutedUntil = morning.adding(-1);
    EXPECT_THAT(lines(ended), ElementsAre(noActions));
    EXPECT_EQ(panel(ended), std::nullopt);
}

TEST_F(AppActionPresentationTests, PolicyLineGivesWayToTheAlwaysBlockExplanation) {
    AppActionSummary asked;
    asked.policy = AppPolicy::always;
    asked.askCount = 2;
    // With the always policy and at least one ask, the policy line is replaced by the explanation
    // of always-block. Without asks, the plain policy line is shown. The never policy always keeps
    // its plain line.
    EXPECT_THAT(lines(asked), ElementsAre("Asked you 2\u00D7 in the last 6 h.", alwaysLine));

    AppActionSummary always;
    always.policy = AppPolicy::always;
    EXPECT_THAT(lines(always), ElementsAre("Your policy for this app: Always block on hotspot."));

    AppActionSummary never;
    never.policy = AppPolicy::never;
    never.askCount = 1;
    EXPECT_THAT(lines(never), ElementsAre("Asked you 1\u00D7 in the last 6 h.",
                                          "Your policy for this app: Never limit."));
}

TEST_F(AppActionPresentationTests, DetailLinesComeInTheirOrder) {
    AppActionSummary busy;
    busy.isSuspended = true;
    busy.allowedUntilTransferEnds = true;
    // The mute ends at 13:00 UTC, which is 14:00 local time.
    busy.mutedUntil = morning.adding(3 * 3600);
    busy.enforcementCount = 1;
    EXPECT_THAT(lines(busy),
                ElementsAre("Paused right now \u2014 resumes automatically in about 30 minutes.",
                            "Allowed until this transfer finishes \u2014 the tollward stops "
                            "asking until it has been quiet for two minutes.",
                            "You muted it until 14:00. Its policy is unchanged \u2014 asking "
                            "resumes tomorrow.",
                            "Auto-enforced 1\u00D7 in the last 6 h."));
}

TEST_F(AppActionPresentationTests, PanelLineTakesTheFirstMatch) {
    // Each field added below takes over the panel line when its priority is higher. The order,
    // from highest, is: paused, allowed, muted, loop breaker, enforced, asked, protected.
    AppActionSummary s;
    s.protectedReason = "browser";
    EXPECT_EQ(panel(s), "Protected (browser) \u2014 warned, never enforced.");
    s.askCount = 3;
    EXPECT_EQ(panel(s), "Asked you 3\u00D7 in the last 6 h \u00B7 \u2265 0.0 MB.");
    s.enforcementCount = 1;
    s.wastedBytesFloor = 2 * MB;
    EXPECT_EQ(panel(s), "Auto-enforced 1\u00D7 in the last 6 h \u00B7 \u2265 2.0 MB.");
    s.loopBreakerActive = true;
    EXPECT_EQ(panel(s), "Repeat offender: force-quit is downgraded to pause.");
    s.snoozedUntil = morning.adding(600);  // snoozes are shown by other means
    EXPECT_EQ(panel(s), "Repeat offender: force-quit is downgraded to pause.");
    s.mutedUntil = morning.adding(600);
    // The mute ends 600 s after 11:00 local time, hence "11:10".
    EXPECT_EQ(panel(s), "Muted until 11:10.");
    s.allowedUntilTransferEnds = true;
    EXPECT_EQ(panel(s), "Allowed until this transfer finishes.");
    s.isSuspended = true;
    EXPECT_EQ(panel(s), "Paused by the tollward \u2014 auto-resumes in ~30 min.");
}

TEST(AppActionRelativeTimeTests, ElapsedTimeInWholeUnits) {
    const struct {
        double elapsed;
        const char* text;
    } table[] = {
        {-30, "just now"},     {0, "just now"},      {89, "just now"},
        {90, "1 min ago"},     {3599, "59 min ago"}, {3600, "1 h ago"},
        {172'799, "47 h ago"}, {172'800, "2 d ago"}, {1e300, "9223372036854775807 d ago"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(AppActionPresentation::relative(morning.adding(-row.elapsed), morning), row.text)
            << row.elapsed;
    }
    // A NaN time also gives "just now".
    EXPECT_EQ(AppActionPresentation::relative(Date(std::nan("")), morning), "just now");
}

TEST(AppActionRelativeTimeTests, LastActionLineNamesWhatWasDone) {
    const Record killed{
        "Photos",      morning.adding(-2 * 3600), 1536 * MB, EnforcementAction::kill, "1h", true,
        Kind::enforced};
    EXPECT_EQ(AppActionPresentation::lastActionLine(killed, morning),
              "Last: force-quit it 2 h ago after 1.50 GB in 1h (downgraded by loop breaker).");
    const struct {
        std::optional<EnforcementAction> action;
        const char* line;
    } table[] = {
        {EnforcementAction::warn, "Last: warned just now."},
        {EnforcementAction::suspend, "Last: paused just now."},
        {EnforcementAction::terminate, "Last: quit it just now."},
        {std::nullopt, "Last: acted just now."},
    };
    for (const auto& row : table) {
        // These records have no window and no downgrade, and although each holds 5 MB, the
        // expected lines name no amount. Only the verb changes, and a missing action gives
        // "acted".
        const Record record{"Photos", morning, 5 * MB, row.action, std::nullopt, false, {}};
        EXPECT_EQ(AppActionPresentation::lastActionLine(record, morning), row.line);
    }
}

}  // namespace
}  // namespace tollward

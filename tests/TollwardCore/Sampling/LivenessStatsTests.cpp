/*
 * Tests LivenessStats, which keeps total watched seconds, one recent peak per window label, and a
 * trigger count with the time of the last trigger, and saves them as JSON. record replaces a peak
 * only with strictly more bytes and drops peaks older than seven days. peak hides expired entries
 * without removing them. decode and load reject a whole document if any field is wrong.
 */
#include "TollwardCore/Sampling/LivenessStats.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/support/ByteUnits.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

using testing::MB;
// Seconds in a day, used to step times across the seven-day expiry.
constexpr double day = 86400.0;
// A fixed reference time keeps the expiry checks independent of the clock.
const Date start(700000000.0);

TEST(LivenessStatsTests, OnlyGapsBetweenZeroAndTwoMinutesAddWatchTime) {
    struct Case {
        double gap;
        double added;
    };
    // Only a gap strictly between 0 and 120 seconds is added: 120, 300, 0 and -5 leave the total
    // at 10, while 119.9 makes it 129.9.
    const Case cases[] = {{0, 0}, {-5, 0}, {120, 0}, {300, 0}, {5, 5}, {119.9, 119.9}};
    for (const auto& c : cases) {
        LivenessStats stats;
        stats.totalTollwardedSeconds = 10;
        stats.addTollwarded(c.gap);
        EXPECT_DOUBLE_EQ(stats.totalTollwardedSeconds, 10 + c.added) << c.gap;
    }
}

TEST(LivenessStatsTests, APeakIsReplacedInPlaceOnlyByStrictlyMoreBytes) {
    LivenessStats stats;
    stats.record("Safari", 10 * MB, "1min", start);
    stats.record("Mail", 3 * MB, "1h", start.adding(1));
    stats.record("Music", 8 * MB, "1min", start.adding(2));
    // Equal bytes do not replace: Music's 10 MB only ties Safari's, and its 8 MB was already
    // smaller, so Safari stays.
    stats.record("Music", 10 * MB, "1min", start.adding(3));
    ASSERT_EQ(stats.recentPeaks.size(), 2u);
    EXPECT_EQ(stats.recentPeaks[0], (LivenessStats::Peak{"Safari", 10 * MB, "1min", start}));

    // 12 MB beats Safari and takes slot 0 in place, leaving Mail's 1h peak second.
    stats.record("Spotify", 12 * MB, "1min", start.adding(4));
    ASSERT_EQ(stats.recentPeaks.size(), 2u);
    EXPECT_EQ(stats.recentPeaks[0],
              (LivenessStats::Peak{"Spotify", 12 * MB, "1min", start.adding(4)}));
    EXPECT_EQ(stats.recentPeaks[1].windowLabel, "1h");
}

TEST(LivenessStatsTests, PeaksExpireAfterSevenDays) {
    LivenessStats stats;
    stats.record("Safari", 10 * MB, "1min", start);
    stats.record("Mail", 5 * MB, "1h", start.adding(2 * day));

    // Zero bytes change nothing, not even the expiry of old peaks.
    const LivenessStats before = stats;
    stats.record("Music", 0, "5min", start.adding(30 * day));
    EXPECT_EQ(stats, before);

    // Exactly seven days old stays, and the older amount still wins.
    stats.record("Music", 1 * MB, "1min", start.adding(7 * day));
    EXPECT_EQ(stats.recentPeaks.front().app, "Safari");

    // Eight days later the expired peak goes, and a smaller one takes its label at the end.
    stats.record("Music", 1 * MB, "1min", start.adding(8 * day));
    ASSERT_EQ(stats.recentPeaks.size(), 2u);
    // Mail, six days old at this point, stays first; Safari's slot is gone and Music is appended
    // at the end.
    EXPECT_EQ(stats.recentPeaks[0].app, "Mail");
    EXPECT_EQ(stats.recentPeaks[1],
              (LivenessStats::Peak{"Music", MB, "1min", start.adding(8 * day)}));
}

TEST(LivenessStatsTests, PeakLookupHidesExpiredPeaksWithoutRemovingThem) {
    LivenessStats stats;
    stats.record("Safari", 10 * MB, "1min", start);
    // Exactly seven days still counts: the same peak shows at seven days and is hidden one second
    // later.
    EXPECT_EQ(stats.peak("1min", start.adding(7 * day))->app, "Safari");
    EXPECT_FALSE(stats.peak("1min", start.adding(7 * day + 1)).has_value());
    EXPECT_FALSE(stats.peak("1h", start).has_value());
    // Labels match case-sensitively.
    EXPECT_FALSE(stats.peak("1MIN", start).has_value());
    EXPECT_EQ(stats.recentPeaks.size(), 1u);
}

TEST(LivenessStatsTests, DurationTexts) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Below an hour only whole minutes show, truncated, so 59.9 gives 0m. From an hour on it shows
    // hours and minutes, from a day on days and hours. Negative totals read as zero. 1e300
    // saturates at the int64 second limit: 9223372036854775807 / 86400 = 106751991167300 days,
    // with 55807 seconds (15 h) left over.
    const Case cases[] = {
        {0, "0m"},        {59.9, "0m"},       {3599, "59m"},
        {3600, "1h 0m"},  {86399, "23h 59m"}, {86400, "1d 0h"},
        {90061, "1d 1h"}, {-50, "0m"},        {1e300, "106751991167300d 15h"},
    };
    for (const auto& c : cases) {
        LivenessStats stats;
        stats.totalTollwardedSeconds = c.seconds;
        EXPECT_EQ(stats.tollwardedDurationText(), c.text) << c.seconds;
    }
}

TEST(LivenessStatsTests, TriggersAreCountedAndSummarised) {
    LivenessStats stats;
    EXPECT_EQ(stats.triggerSummary(), "never triggered");
    stats.recordTrigger(start);
    // The count is printed with "times" even for one.
    EXPECT_EQ(stats.triggerSummary(), "1 times");
    EXPECT_EQ(stats.lastTriggerAt, start);
    stats.triggerCount = 12;
    EXPECT_EQ(stats.triggerSummary(), "12 times");

    // At the int64 maximum the count stays put rather than wrapping, while the trigger time is
    // still updated.
    stats.triggerCount = std::numeric_limits<std::int64_t>::max();
    stats.recordTrigger(start.adding(5));
    EXPECT_EQ(stats.triggerCount, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(stats.lastTriggerAt, start.adding(5));
}

TEST(LivenessStatsTests, FileRoundTripAndMissingKeys) {
    testing::TemporaryDirectory directory;
    // An empty directory has no file to load, so there are no stats.
    EXPECT_FALSE(LivenessStats::load(directory.path()).has_value());

    LivenessStats stats;
    stats.addTollwarded(42.5);
    stats.record("Safari", 10 * MB, "1min", start);
    stats.record("zoom.us", 7 * MB, "1h", start.adding(0.25));
    stats.recordTrigger(start.adding(9));
    stats.save(directory.path());
    // Saving and loading reproduces every field, including a fractional second in a peak date.
    EXPECT_EQ(LivenessStats::load(directory.path()), stats);

    // Missing keys take their defaults and a null lastTriggerAt reads as absent; in turn, toJson
    // omits the key when there is no trigger time.
    const auto sparse = LivenessStats::decode(R"({"triggerCount":3,"lastTriggerAt":null})");
    ASSERT_TRUE(sparse.has_value());
    EXPECT_EQ(sparse->triggerCount, 3);
    EXPECT_FALSE(sparse->lastTriggerAt.has_value());
    EXPECT_EQ(sparse->totalTollwardedSeconds, 0);
    EXPECT_TRUE(sparse->recentPeaks.empty());
    EXPECT_FALSE(LivenessStats().toJson().contains("lastTriggerAt"));
}

TEST(LivenessStatsTests, MalformedFilesAreRejectedWhole) {
    // Each text rejects the whole document for a single fault: a peak without "at", negative
    // bytes, a peak that is not an object, peaks that are not an array, seconds as a string, a
    // fractional count, a date as text, or a top-level array.
    const char* rejected[] = {
        R"({"recentPeaks":[{"app":"Safari","bytes":1,"windowLabel":"1min"}]})",
        R"({"recentPeaks":[{"app":"Safari","bytes":-1,"windowLabel":"1min","at":0}]})",
        R"({"recentPeaks":[7]})",
        R"({"recentPeaks":{}})",
        R"({"totalTollwardedSeconds":"5"})",
        R"({"triggerCount":1.5})",
        R"({"lastTriggerAt":"yesterday"})",
        R"([])",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(LivenessStats::decode(text).has_value()) << text;
    }

    testing::TemporaryDirectory directory;
    const auto path = directory.path() / "liveness.json";
    std::ofstream(path) << rejected[0];
    EXPECT_FALSE(LivenessStats::load(directory.path()).has_value());
    // A file that fails to decode is set aside under the .rejected name beside it.
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "liveness.json.rejected"));
}

}  // namespace
}  // namespace tollward

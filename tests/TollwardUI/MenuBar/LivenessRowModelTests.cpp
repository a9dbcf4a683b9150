/*
 * Checks how LivenessRowModel::lines turns LivenessStats, a window label, a byte threshold and a
 * fixed "now" into the row's text. One table decides which stored peak, if any, becomes the peak
 * line. A second table checks the symbol, the trigger text and the watched-time text. The helpers
 * watched and withPeaks build the stats each case needs.
 */
#include "TollwardUI/MenuBar/LivenessRowModel.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

// Seven days in seconds (7 × 86400); the oldest a peak can be and still count as this week's.
constexpr double week = 604800.0;
// A fixed "now", so each peak's age is exact rather than taken from the clock.
const Date modelNow(800000000.0);

// Stats with the given watched seconds and trigger count and no peaks.
LivenessStats watched(double seconds, std::int64_t triggers = 0) {
    LivenessStats stats;
    stats.totalTollwardedSeconds = seconds;
    stats.triggerCount = triggers;
    return stats;
}

// Stats watched for 120 s, with the peaks kept in the order given, since the order decides which
// one is chosen.
LivenessStats withPeaks(std::vector<LivenessStats::Peak> peaks) {
    LivenessStats stats = watched(120);
    stats.recentPeaks = std::move(peaks);
    return stats;
}

// The age cutoff is inclusive: a peak exactly one week old is kept and one a second older is
// dropped. A peak from another window is ignored. The first fresh one in stored order wins, so
// rsync at 70 MB beats the later, larger 80 MB.
TEST(LivenessRowModelTests, ThePeakLineShowsOnlyAPeakOfThePrimaryWindowFromThisWeek) {
    // 50 × 2^20 bytes, shown as "50.0 MB", so MB here means 2^20 bytes; 60ULL << 20 shows as "60.0
    // MB".
    const std::uint64_t threshold = 50ULL << 20;
    const struct {
        const char* name;
        LivenessStats stats;
        std::string windowLabel;
        std::optional<LivenessRowModel::Peak> peak;
    } table[] = {
        {"none recorded", watched(60), "1min", std::nullopt},
        {"seven days old", withPeaks({{"curl", 60ULL << 20, "1min", modelNow.adding(-week)}}),
         "1min", LivenessRowModel::Peak{"curl 60.0 MB", "of 50.0 MB"}},
        {"older than seven days",
         withPeaks({{"curl", 60ULL << 20, "1min", modelNow.adding(-week - 1)}}), "1min",
         std::nullopt},
        {"another window only", withPeaks({{"curl", 60ULL << 20, "5min", modelNow}}), "1min",
         std::nullopt},
        {"first fresh one in stored order",
         withPeaks({{"old", 9ULL << 20, "1min", modelNow.adding(-week - 1)},
                    {"rsync", 70ULL << 20, "1min", modelNow.adding(-10)},
                    {"later", 80ULL << 20, "1min", modelNow}}),
         "1min", LivenessRowModel::Peak{"rsync 70.0 MB", "of 50.0 MB"}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(LivenessRowModel::lines(row.stats, row.windowLabel, threshold, modelNow).peak,
                  row.peak)
            << row.name;
    }
    // Without a primary rule the panel passes "1min" and a threshold of 0.
    EXPECT_EQ(LivenessRowModel::lines(withPeaks({{"curl", 1ULL << 20, "1min", modelNow}}), "1min",
                                      0, modelNow)
                  .peak->ofThreshold,
              "of 0.0 MB");
}

TEST(LivenessRowModelTests, TheWatchLineNamesTriggersAndWatchedTime) {
    const struct {
        LivenessStats stats;
        const char* symbol;
        const char* triggers;
        const char* watchedFor;
    } table[] = {
        {watched(3599), "checkmark.seal", "never triggered", "tollwarding for 59m"},
        {watched(61 * 60, 3), "bell.badge", "3 times", "tollwarding for 1h 1m"},
        {watched(25 * 3600, 1), "bell.badge", "1 times", "tollwarding for 1d 1h"},
    };
    for (const auto& row : table) {
        // The window label and the zero threshold only affect the peak line, not these three
        // fields.
        const auto lines = LivenessRowModel::lines(row.stats, "1min", 0, modelNow);
        EXPECT_EQ(lines.symbol, row.symbol) << row.watchedFor;
        EXPECT_EQ(lines.triggers, row.triggers) << row.watchedFor;
        EXPECT_EQ(lines.watchedFor, row.watchedFor);
    }
}

}  // namespace
}  // namespace tollward

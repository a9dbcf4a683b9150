/*
 * Exercises BudgetStore's per-day byte tally, its pruning of old days, its accounting of interface
 * counter readings with gap counting and restart handling, plan size conversion, cycle-day
 * clamping, and its JSON encoding, decoding, saving and loading. Each test runs with the fixture's
 * New York zone and builds instants from local wall-clock times, so day keys follow local
 * midnights, including the November day the clocks fall back. Readings reach `days` through `add`
 * or `accountFor`, and `status` and `dailyStatus` then sum those entries by cycle. `toJson` and
 * `decode` must round-trip every field, and `load` turns a missing or malformed file into
 * `std::nullopt`.
 */
#include "TollwardCore/Storage/BudgetStore.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/ScopedTimeZone.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

using testing::ScopedTimeZone;
using testing::TemporaryDirectory;

// 2026-11-01 is the day US clocks fall back.
using testing::newYork;

// `zone` is declared before `calendar`, so members are initialised in that order and the New York
// zone is set before the calendar is constructed.
class BudgetStoreTests : public ::testing::Test {
protected:
    // The optional returned by `calendar.date` is dereferenced unchecked, so every call must name
    // a wall-clock time that exists in the active zone.
    Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) const {
        return *calendar.date(LocalTime{y, mo, d, h, mi, s, 0});
    }

    ScopedTimeZone zone{newYork};
    Calendar calendar;
};

TEST_F(BudgetStoreTests, BytesGoToTheLocalDayTheyWereCountedOn) {
    BudgetStore store(30, 1);
    store.add(100, local(2026, 10, 31, 23, 59, 59), calendar);
    store.add(20, local(2026, 11, 1, 0, 0, 1), calendar);
    // The long day of the clock change is still one day.
    store.add(3, local(2026, 11, 1, 23, 59, 59), calendar);
    // Adding zero bytes creates no entry. The expected list therefore ends at 2026-11-01, holding
    // 20 + 3 = 23 from the 25-hour day.
    store.add(0, local(2026, 11, 2, 12), calendar);
    EXPECT_EQ(store.days, (std::vector<DayUsage>{{"2026-10-31", 100}, {"2026-11-01", 23}}));
    EXPECT_EQ(BudgetStore::dayKey(local(2026, 3, 8, 3, 30), calendar), "2026-03-08");
}

TEST_F(BudgetStoreTests, PrunesDaysBeforeFourHundredDaysBackOnlyPastFourHundredEntries) {
    const Date now = local(2026, 6, 15, 12);
    BudgetStore full(30, 1);
    // This fills 400 entries, one per day from 400 days back (2025-05-11) to yesterday, each
    // holding one byte.
    for (int back = 400; back >= 1; --back) {
        full.days.push_back({BudgetStore::dayKey(calendar.addingDays(now, -back), calendar), 1});
    }
    BudgetStore kept = full;
    // This makes 401 entries, more than 400, but none is older than 400 days, so nothing is
    // dropped.
    kept.add(5, now, calendar);  // 401 entries, all within reach: none goes
    EXPECT_EQ(kept.days.size(), 401u);
    EXPECT_EQ(kept.days.front().day, "2025-05-11");

    BudgetStore old = full;
    // 2025-05-10 is 401 days before now, the only entry past reach.
    old.days.insert(old.days.begin(), DayUsage{"2025-05-10", 7});
    const BudgetStore untouched = old;
    // Equality covers every field, so a zero-byte add must neither append today nor prune.
    old.add(0, now, calendar);  // nothing counted, nothing pruned
    EXPECT_EQ(old, untouched);
    // Appending today makes 402 entries. Only the one out-of-reach day goes, which leaves 401.
    old.add(5, now, calendar);
    EXPECT_EQ(old.days.size(), 401u);
    EXPECT_EQ(old.days.front().day, "2025-05-11");
    EXPECT_EQ(old.days.back(), (DayUsage{"2026-06-15", 5}));
}

TEST_F(BudgetStoreTests, CounterGrowthIsCountedOnTheDayOfTheReading) {
    BudgetStore store(30, 1);
    const Date first = local(2026, 6, 10, 9);
    // The first reading only records a baseline of rx + tx = 1000 + 500 = 1500 and books nothing.
    EXPECT_EQ(store.accountFor({1000, 500}, "en0", first, calendar), 0u);
    EXPECT_TRUE(store.days.empty());
    EXPECT_EQ(store.interfaceBaseline, (BudgetStore::InterfaceReading{"en0", 1500, first}));

    const Date second = local(2026, 6, 11, 0, 0, 5);
    // 4000 + 1500 − 1500 = 4000, all booked to 11 June, the reading's day, even though the
    // previous reading was on 10 June.
    EXPECT_EQ(store.accountFor({4000, 1500}, "en0", second, calendar), 4000u);
    EXPECT_EQ(store.days, (std::vector<DayUsage>{{"2026-06-11", 4000}}));

    // Counters of another interface say nothing about this one's growth.
    EXPECT_EQ(store.accountFor({90000, 0}, "en5", local(2026, 6, 11, 1), calendar), 0u);
    EXPECT_EQ(store.interfaceBaseline->interface, "en5");
    EXPECT_EQ(store.accountFor({95000, 0}, "en5", local(2026, 6, 11, 2), calendar), 5000u);
    EXPECT_EQ(store.days, (std::vector<DayUsage>{{"2026-06-11", 9000}}));
    EXPECT_EQ(store.unmeasuredGaps, 0);
}

TEST_F(BudgetStoreTests, ResetCountersAndStretchesAcrossACycleStartAreGaps) {
    BudgetStore store(30, 15);
    store.accountFor({5000, 0}, "en0", local(2026, 6, 1), calendar);
    const Date reset = local(2026, 6, 2);
    // The counter fell from 5000 to 10. That counts as a gap, books nothing, and re-bases on the
    // lower value.
    EXPECT_EQ(store.accountFor({10, 0}, "en0", reset, calendar), 0u);
    EXPECT_EQ(store.unmeasuredGaps, 1);
    EXPECT_EQ(store.lastUnmeasuredGapAt, reset);
    EXPECT_EQ(store.interfaceBaseline->totalBytes, 10u);

    store.accountFor({0, 0}, "en0", local(2026, 6, 3), calendar);
    EXPECT_EQ(store.unmeasuredGaps, 2);
    EXPECT_EQ(store.unmeasuredGapsInCycle(local(2026, 6, 14), calendar), 2);
    // The cycle starting 15 June holds neither gap, so the in-cycle count is 0 even though
    // `unmeasuredGaps` is still 2.
    EXPECT_EQ(store.unmeasuredGapsInCycle(local(2026, 6, 15), calendar), 0);

    // One second before the cycle start to one second after: not counted, and the first gap of
    // the new cycle starts the count afresh.
    store.accountFor({100, 0}, "en0", local(2026, 6, 14, 23, 59, 59), calendar);
    // The 800 bytes grown across the cycle start belong to no single cycle and are dropped as a
    // gap. Because the earlier gaps lay in the previous cycle, the count restarts at 1 rather than
    // rising to 3.
    EXPECT_EQ(store.accountFor({900, 0}, "en0", local(2026, 6, 15, 0, 0, 1), calendar), 0u);
    EXPECT_EQ(store.unmeasuredGaps, 1);
    EXPECT_EQ(store.unmeasuredGapsInCycle(local(2026, 6, 20), calendar), 1);
    EXPECT_EQ(store.days, (std::vector<DayUsage>{{"2026-06-14", 100}}));
}

TEST_F(BudgetStoreTests, AForgottenBaselineChargesNothingMovedMeanwhile) {
    BudgetStore store(30, 1);
    store.accountFor({1000, 0}, "en0", local(2026, 6, 10, 9), calendar);
    // The route turned free for a while; the counters of en0 went on growing.
    store.forgetBaseline();
    EXPECT_EQ(store.interfaceBaseline, std::nullopt);
    // With no baseline, the 799 000 bytes grown meanwhile are not charged and no gap is counted.
    // This reading becomes the new baseline.
    EXPECT_EQ(store.accountFor({800000, 0}, "en0", local(2026, 6, 10, 11), calendar), 0u);
    EXPECT_EQ(store.accountFor({800300, 0}, "en0", local(2026, 6, 10, 12), calendar), 300u);
    EXPECT_EQ(store.days, (std::vector<DayUsage>{{"2026-06-10", 300}}));
    EXPECT_EQ(store.unmeasuredGaps, 0);
}

// The baseline a run saved at 09:00 with en0 at 1 000 bytes, read again by the next run's first
// pass with en0 at 5 000: counted only within five minutes, on the same interface.
TEST_F(BudgetStoreTests, AReadingAfterARestartCountsOnlyAcrossAQuickOne) {
    const struct {
        const char* name;
        double after;  // seconds after the saved reading
        std::uint64_t total;
        const char* interface;
        std::uint64_t added;
        std::int64_t gaps;
    } cases[] = {
        {"a minute later", 60, 5'000, "en0", 4'000, 0},
        {"five minutes later", 300, 5'000, "en0", 4'000, 0},
        {"two hours later", 7200, 5'000, "en0", 0, 1},
        {"two hours later, nothing moved", 7200, 1'000, "en0", 0, 0},
        {"a clock put back meanwhile", -60, 5'000, "en0", 0, 1},
        {"another interface", 60, 5'000, "en5", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Date saved = local(2026, 6, 10, 9);
        const Date at = saved.adding(c.after);
        // The store starts from the saved en0 baseline of 1 000 bytes, as a decoded file would.
        BudgetStore store(30, 1, {}, 0, BudgetStore::InterfaceReading{"en0", 1'000, saved});
        // Growth is booked only when the interface matches and 0 ≤ elapsed ≤ 300 seconds.
        // Otherwise a grown counter on the same interface counts a gap, while no growth or another
        // interface counts none. In every case the new reading becomes the baseline.
        EXPECT_EQ(store.accountAfterRestart({c.total, 0}, c.interface, at, calendar), c.added);
        EXPECT_EQ(store.status(at, calendar).usedBytes, c.added);
        EXPECT_EQ(store.unmeasuredGaps, c.gaps);
        EXPECT_EQ(store.interfaceBaseline,
                  (BudgetStore::InterfaceReading{c.interface, c.total, at}));
    }
}

TEST_F(BudgetStoreTests, PlanBytesTruncateAndNeverOverflow) {
    struct Case {
        double planGB;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {30, 32212254720u},
        {0.5, 536870912u},
        {1e-10, 0},
        {-0.5, 0},
        {-1e300, 0},
        {1e300, UINT64_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), UINT64_MAX},
    };
    // The plan is GB × 2^30, truncated: 30 gives 32212254720 and 1e-10 gives about 0.107,
    // truncated to 0. Negatives and NaN give 0, while huge values and infinity give UINT64_MAX.
    for (const auto& c : cases) {
        EXPECT_EQ(BudgetStore(c.planGB, 1).planBytes(), c.expected) << c.planGB;
    }
}

TEST_F(BudgetStoreTests, ConstructorAndDecoderKeepTheCycleDayInOneToTwentyEight) {
    EXPECT_EQ(BudgetStore(30, 31).billingCycleStartDay, 28);
    EXPECT_EQ(BudgetStore(30, -4).billingCycleStartDay, 1);
    EXPECT_EQ(BudgetStore::decode(R"({"billingCycleStartDay": 31})")->billingCycleStartDay, 28);
    EXPECT_EQ(BudgetStore::decode(R"({"billingCycleStartDay": 0})")->billingCycleStartDay, 1);
    // An empty object decodes to the defaults of a 30 GB plan and cycle day 1. The nulls on the
    // next line are treated the same as absent keys.
    EXPECT_EQ(BudgetStore::decode("{}"), BudgetStore(30, 1));
    EXPECT_EQ(BudgetStore::decode(R"({"planGB": null, "days": null, "unmeasuredGaps": null})"),
              BudgetStore(30, 1));
}

TEST_F(BudgetStoreTests, WritesTheDocumentedKeysInOrder) {
    BudgetStore store(12.5, 9, {{"2026-06-01", 7}}, -40);
    // `interfaceBaseline`, `lastUnmeasuredGapAt` and the calibration date are left out while
    // unset. `unmeasuredGaps` is always written.
    EXPECT_EQ(Json::dump(store.toJson()),
              R"({"planGB":12.5,"billingCycleStartDay":9,"days":[{"day":"2026-06-01","bytes":7}],)"
              R"("calibrationOffsetBytes":-40,"unmeasuredGaps":0})");
    store.interfaceBaseline = BudgetStore::InterfaceReading{"en0", 99, Date(1000.5)};
    store.unmeasuredGaps = 3;
    store.lastUnmeasuredGapAt = Date(2000);
    // Dates are written as Unix seconds in floating point, so Date(2000) appears as 2000.0.
    EXPECT_EQ(Json::dump(store.toJson()),
              R"({"planGB":12.5,"billingCycleStartDay":9,"days":[{"day":"2026-06-01","bytes":7}],)"
              R"("calibrationOffsetBytes":-40,)"
              R"("interfaceBaseline":{"interface":"en0","totalBytes":99,"at":1000.5},)"
              R"("unmeasuredGaps":3,"lastUnmeasuredGapAt":2000.0})");
    EXPECT_EQ(BudgetStore::decode(Json::dump(store.toJson())), store);

    // The date of a calibration is written after its offset, only when there is one, and its
    // day after the date.
    store.calibratedAt = Date(1500.25);
    EXPECT_EQ(Json::dump(store.toJson()),
              R"({"planGB":12.5,"billingCycleStartDay":9,"days":[{"day":"2026-06-01","bytes":7}],)"
              R"("calibrationOffsetBytes":-40,"calibratedAt":1500.25,)"
              R"("interfaceBaseline":{"interface":"en0","totalBytes":99,"at":1000.5},)"
              R"("unmeasuredGaps":3,"lastUnmeasuredGapAt":2000.0})");
    EXPECT_EQ(BudgetStore::decode(Json::dump(store.toJson())), store);
    store.calibratedDay = "2000-12-31";
    EXPECT_EQ(Json::dump(store.toJson()),
              R"({"planGB":12.5,"billingCycleStartDay":9,"days":[{"day":"2026-06-01","bytes":7}],)"
              R"("calibrationOffsetBytes":-40,"calibratedAt":1500.25,"calibratedDay":"2000-12-31",)"
              R"("interfaceBaseline":{"interface":"en0","totalBytes":99,"at":1000.5},)"
              R"("unmeasuredGaps":3,"lastUnmeasuredGapAt":2000.0})");
    EXPECT_EQ(BudgetStore::decode(Json::dump(store.toJson())), store);
}

TEST_F(BudgetStoreTests, ACalibrationDayThatNamesNoDayIsTakenAsAbsent) {
    for (const char* day : {"2026-02-29", "2026-13-01", "2026-6-01", "+026-06-01", "2026/06/01",
                            "2026-06-00", " 2026-06-1", ""}) {
        // A malformed or impossible day, such as 29 February in a non-leap year or month 13,
        // clears only `calibratedDay`. The rest of the file still decodes and `calibratedAt` keeps
        // 9.
        const auto store = BudgetStore::decode(
            std::string(R"({"calibrationOffsetBytes": 5, "calibratedAt": 9, "calibratedDay": ")") +
            day + "\"}");
        ASSERT_TRUE(store) << day;
        EXPECT_EQ(store->calibratedDay, std::nullopt) << day;
        EXPECT_EQ(store->calibratedAt, Date(9)) << day;
    }
    // 2028 is a leap year, so its 29 February is accepted.
    EXPECT_EQ(BudgetStore::decode(R"({"calibratedDay": "2028-02-29"})")->calibratedDay,
              "2028-02-29");
}

TEST_F(BudgetStoreTests, RejectsFilesWithMissingOrMistypedValues) {
    // One bad value rejects the whole file. Day bytes must be non-negative integers, and
    // 9223372036854775808 is one past INT64_MAX.
    const char* rejected[] = {
        R"({"days": [{"day": "2026-06-01"}]})",
        R"({"days": [{"bytes": 5}]})",
        R"({"days": [{"day": "2026-06-01", "bytes": -5}]})",
        R"({"days": [{"day": "2026-06-01", "bytes": 1.5}]})",
        R"({"days": [7]})",
        R"({"days": {}})",
        R"({"planGB": "30"})",
        R"({"planGB": NaN})",
        R"({"billingCycleStartDay": 1e30})",
        R"({"calibrationOffsetBytes": 9223372036854775808})",
        R"({"interfaceBaseline": {"interface": "en0", "totalBytes": 5}})",
        R"({"interfaceBaseline": {"interface": 0, "totalBytes": 5, "at": 1}})",
        R"({"lastUnmeasuredGapAt": "yesterday"})",
        R"({"calibratedAt": "yesterday"})",
        R"({"calibratedDay": 20260601})",
        R"({"calibratedDay": ["2026-06-01"]})",
        R"({"unmeasuredGaps": true})",
        "[]",
        "",
    };
    for (const char* text : rejected) {
        EXPECT_EQ(BudgetStore::decode(text), std::nullopt) << text;
    }
}

TEST_F(BudgetStoreTests, ValuesAtTheEdgesOfTheRangeDoNotBreakTheArithmetic) {
    // Every value sits at the edge of its type, and the test checks that the sums saturate instead
    // of wrapping.
    const auto store = BudgetStore::decode(
        R"({"planGB": 1e308, "billingCycleStartDay": -9223372036854775808,
            "days": [{"day": "2026-06-10", "bytes": 18446744073709551615},
                     {"day": "2026-06-11", "bytes": 18446744073709551615}],
            "calibrationOffsetBytes": 9223372036854775807,
            "interfaceBaseline": {"interface": "en0", "totalBytes": 1, "at": 1e308},
            "unmeasuredGaps": 9223372036854775807, "lastUnmeasuredGapAt": -1e308})");
    ASSERT_TRUE(store);
    const Date now = local(2026, 6, 11, 12);
    const BudgetStatus status = store->status(now, calendar);
    EXPECT_EQ(status.usedBytes, static_cast<std::uint64_t>(INT64_MAX));
    EXPECT_EQ(status.planBytes, UINT64_MAX);
    // A cycle day of INT64_MIN is clamped to 1, so the cycle starts on 1 June.
    EXPECT_EQ(status.cycleStart, local(2026, 6, 1));
    // The two days of UINT64_MAX each are summed per day and per cycle without wrapping.
    EXPECT_EQ(store->dailyStatus(now, calendar).usedTodayBytes, UINT64_MAX);

    BudgetStore copy = *store;
    copy.add(5, now, calendar);
    // Adding 5 to a day already at UINT64_MAX leaves it at UINT64_MAX.
    EXPECT_EQ(copy.days.back().bytes, UINT64_MAX);
    copy.accountFor({0, 0}, "en0", now, calendar);  // backwards: one more gap, held at the top
    EXPECT_EQ(copy.unmeasuredGaps, 1);              // the last gap lay in an earlier cycle
    copy.calibrate(0, now, calendar);
    // Reaching zero would need an offset below INT64_MIN, so it is held at INT64_MIN and used
    // bytes floor at 0.
    EXPECT_EQ(copy.calibrationOffsetBytes, INT64_MIN);
    EXPECT_EQ(copy.status(now, calendar).usedBytes, 0u);
}

TEST_F(BudgetStoreTests, SavesAndLoadsThroughTheStateDirectory) {
    const TemporaryDirectory directory;
    BudgetStore store(50, 12, {{"2026-06-01", 70}}, 5,
                      BudgetStore::InterfaceReading{"en5", 123, Date(456)}, 2, Date(789));
    store.save("budget-A.json", directory.path());
    EXPECT_EQ(BudgetStore::load("budget-A.json", directory.path()), store);
    // A file that does not exist loads as `std::nullopt`.
    EXPECT_EQ(BudgetStore::load("budget.json", directory.path()), std::nullopt);

    std::ofstream(directory.path() / "budget.json") << R"({"days": [{"day": "2026-06-01"}]})";
    EXPECT_EQ(BudgetStore::load("budget.json", directory.path()), std::nullopt);
    // A file that fails to decode also loads as `std::nullopt`, and `budget.json.rejected` appears
    // beside it.
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "budget.json.rejected"));
}

}  // namespace
}  // namespace tollward

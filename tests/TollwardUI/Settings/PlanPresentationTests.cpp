/*
 * Checks PlanPresentation's formatting of budget figures: the daily budget line, the used and left
 * rows, the gap note, the calibration line with its magnitude helper, the carrier reading in bytes
 * and the plan sizes the fields accept. In these rows sizes show in GB with two decimals or in MB
 * with one. Optional results are empty where nothing should show. The edge rows pin the behaviour
 * at zero, at overuse and at the int64 and double limits.
 */
#include "TollwardUI/Settings/PlanPresentation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "tests/support/ByteUnits.hpp"

namespace tollward {
namespace {

using testing::GB;

// Builds a BudgetStatus from used and plan bytes, with 10 days left and no unmeasured gaps unless
// given.
BudgetStatus status(std::uint64_t used, std::uint64_t plan, std::int64_t daysLeft = 10,
                    std::int64_t gaps = 0) {
    BudgetStatus value;
    value.usedBytes = used;
    value.planBytes = plan;
    value.daysRemaining = daysLeft;
    value.unmeasuredGaps = gaps;
    return value;
}

TEST(PlanPresentationTests, DailyBudgetLine) {
    EXPECT_EQ(PlanPresentation::dailyBudgetLine(RuleDerivation::dailyBudgetBytes(30)),
              "Daily budget 1.00 GB.");
    EXPECT_EQ(PlanPresentation::dailyBudgetLine(RuleDerivation::dailyBudgetBytes(0)),
              "Daily budget 0.0 MB.");
}

TEST(PlanPresentationTests, UsedAndLeftRows) {
    // 20 of 30 GB is 66.7%, shown as 66; 31 of 30 GB caps at 100% with 0.0 MB left; a zero plan
    // reads 0% and 0.0 MB left.
    const struct {
        BudgetStatus status;
        const char* used;
        const char* left;
    } table[] = {
        {status(12 * GB, 30 * GB), "12.00 GB (40%)", "18.00 GB · 10 days"},
        // Truncated, not rounded.
        {status(20 * GB, 30 * GB, 1), "20.00 GB (66%)", "10.00 GB · 1 days"},
        {status(31 * GB, 30 * GB, 3), "31.00 GB (100%)", "0.0 MB · 3 days"},
        {status(5 * GB, 0, 0), "5.00 GB (0%)", "0.0 MB · 0 days"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(PlanPresentation::usedLine(row.status), row.used);
        EXPECT_EQ(PlanPresentation::leftLine(row.status), row.left);
    }
}

TEST(PlanPresentationTests, GapNoteOnlyForAMissedStretch) {
    // With no gap there is no note; a count of 1 gives the note, with the count leading it.
    EXPECT_FALSE(PlanPresentation::gapNote(status(0, GB, 1, 0)));
    EXPECT_EQ(PlanPresentation::gapNote(status(0, GB, 1, 1)),
              "1 period(s) this cycle couldn't be measured (the hotspot interface was "
              "reconnected, or the tollward wasn't running). Actual usage is higher than shown "
              "— calibrate below.");
}

TEST(PlanPresentationTests, CalibrationLineSignsAndSizes) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    // A zero adjustment gives no line; a negative one is written with the U+2212 minus sign, not a
    // hyphen.
    EXPECT_FALSE(PlanPresentation::calibrationLine(0));
    EXPECT_EQ(PlanPresentation::calibrationLine(-static_cast<std::int64_t>(3 * GB / 2)),
              "Adjusted by \u22121.50 GB this cycle.");
    EXPECT_EQ(PlanPresentation::calibrationLine(1024 * 1024), "Adjusted by +1.0 MB this cycle.");
    // 2^63 bytes are 2^33 GB: shown whole, without the overflow of negating the lowest value.
    EXPECT_EQ(PlanPresentation::calibrationLine(lowest),
              "Adjusted by \u22128589934592.00 GB this cycle.");
    // magnitude returns the unsigned size, so the lowest int64 gives 2^63, one more than the
    // highest.
    EXPECT_EQ(PlanPresentation::magnitude(lowest), 9223372036854775808ULL);
    EXPECT_EQ(PlanPresentation::magnitude(highest), 9223372036854775807ULL);
    EXPECT_EQ(PlanPresentation::magnitude(-1), 1U);
}

TEST(PlanPresentationTests, CarrierReadingInBytes) {
    EXPECT_EQ(PlanPresentation::carrierBytes(0.0), 0U);
    // 1.5 GB converts to exactly 3 × GB / 2 bytes, with no rounding loss.
    EXPECT_EQ(PlanPresentation::carrierBytes(1.5), 3 * GB / 2);
    // Capped at a million GB.
    EXPECT_EQ(PlanPresentation::carrierBytes(2'000'000.0), 1'000'000 * GB);
    EXPECT_EQ(PlanPresentation::carrierBytes(std::numeric_limits<double>::infinity()),
              1'000'000 * GB);
    // Negative and NaN readings give no value rather than a clamped one.
    EXPECT_FALSE(PlanPresentation::carrierBytes(-0.1));
    EXPECT_FALSE(PlanPresentation::carrierBytes(std::numeric_limits<double>::quiet_NaN()));
}

TEST(PlanPresentationTests, PlanSizesTheFieldsAccept) {
    const struct {
        double planGB;
        bool accepted;
    } table[] = {
        {0.0, true},
        {30.0, true},
        {0.5, true},
        {1'000'000.0, true},
        {1'000'000.5, false},
        {-0.5, false},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    // In this table the accepted range is 0 to 1,000,000 GB inclusive, fractions allowed; anything
    // past the top, negative, infinite or NaN is refused.
    for (const auto& row : table) {
        EXPECT_EQ(PlanPresentation::acceptsPlanGB(row.planGB), row.accepted) << row.planGB;
    }
}

}  // namespace
}  // namespace tollward

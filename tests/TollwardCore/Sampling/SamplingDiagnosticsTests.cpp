/*
 * Checks SamplingDiagnostics, which is fed completed and skipped sampling passes. From them it
 * reports a verdict on the last pass's length against the interval, the longest and latest
 * durations, the count and time of passes, and a skip rate.
 */
#include "TollwardCore/Sampling/SamplingDiagnostics.hpp"

#include <gtest/gtest.h>

// A namespace of its own: the tests compile in batches, where file-local names meet.
namespace tollward::sampling_diagnostics_tests {
namespace {

using Verdict = SamplingDiagnostics::Verdict;
// A fixed starting time; the tests only add seconds to it.
const Date start(700000000.0);

TEST(SamplingDiagnosticsTests, VerdictFollowsTheLastPassAgainstTheInterval) {
    EXPECT_EQ(SamplingDiagnostics().verdict(5), Verdict::unknown);
    struct Case {
        double lastPass;
        Verdict verdict;
    };
    // With interval 5, a last pass under 1.0 s is healthy, one from 1.0 up to under 5.0 is slow,
    // and one of 5.0 or more is overlapping.
    const Case cases[] = {
        {0.4, Verdict::healthy}, {0.999, Verdict::healthy},   {1.0, Verdict::slow},
        {4.99, Verdict::slow},   {5.0, Verdict::overlapping}, {7.0, Verdict::overlapping},
    };
    for (const auto& c : cases) {
        SamplingDiagnostics diagnostics;
        diagnostics.recordCompleted(c.lastPass, start);
        EXPECT_EQ(diagnostics.verdict(5), c.verdict) << c.lastPass;
    }
    EXPECT_EQ(SamplingDiagnostics::name(Verdict::overlapping), "overlapping");
    EXPECT_EQ(SamplingDiagnostics::name(Verdict::unknown), "unknown");
}

// A later, shorter pass leaves the maximum at 3.0. The latest duration, the count and the
// completion time follow the new pass, and the verdict is judged on its 0.5.
TEST(SamplingDiagnosticsTests, MaximumStaysWhileTheVerdictFollowsTheLatestPass) {
    SamplingDiagnostics diagnostics;
    diagnostics.recordCompleted(3.0, start);
    diagnostics.recordCompleted(0.5, start.adding(5));
    EXPECT_EQ(diagnostics.maxDurationSeconds, 3.0);
    EXPECT_EQ(diagnostics.lastDurationSeconds, 0.5);
    EXPECT_EQ(diagnostics.completedTicks, 2);
    EXPECT_EQ(diagnostics.lastCompletedAt, start.adding(5));
    EXPECT_EQ(diagnostics.verdict(5), Verdict::healthy);
}

TEST(SamplingDiagnosticsTests, SkipRate) {
    SamplingDiagnostics diagnostics;
    EXPECT_EQ(diagnostics.skipRate(), 0.0);
    diagnostics.recordSkipped(start);
    // Skipped passes count toward the rate but give the verdict nothing to judge, so a skip alone
    // leaves it unknown.
    EXPECT_EQ(diagnostics.skipRate(), 1.0);
    EXPECT_EQ(diagnostics.verdict(5), Verdict::unknown);
    EXPECT_EQ(diagnostics.lastSkippedAt, start);
    for (int i = 0; i < 3; ++i) {
        diagnostics.recordCompleted(0.2, start.adding(i + 1));
    }
    // One skip against three completions gives 1 / (1 + 3) = 0.25.
    EXPECT_EQ(diagnostics.skipRate(), 0.25);
}

}  // namespace
}  // namespace tollward::sampling_diagnostics_tests

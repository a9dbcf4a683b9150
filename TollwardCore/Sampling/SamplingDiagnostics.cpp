/*
 * Keeps counters and timings of sampling passes and judges the last pass's duration against the
 * sample interval.
 */
#include "TollwardCore/Sampling/SamplingDiagnostics.hpp"

#include <limits>

namespace tollward {
namespace {

// Saturates at the int64 maximum instead of overflowing.
void increment(std::int64_t& counter) noexcept {
    if (counter < std::numeric_limits<std::int64_t>::max()) {
        ++counter;
    }
}

}  // namespace

void SamplingDiagnostics::recordCompleted(double duration, Date at) {
    lastDurationSeconds = duration;
    // Since the maximum starts at 0, a negative duration never lowers it.
    if (maxDurationSeconds <= duration) {
        maxDurationSeconds = duration;
    }
    increment(completedTicks);
    lastCompletedAt = at;
}

void SamplingDiagnostics::recordSkipped(Date at) {
    increment(skippedTicks);
    lastSkippedAt = at;
}

double SamplingDiagnostics::skipRate() const noexcept {
    // Summed as doubles so two counters near their maximum cannot overflow the sum.
    const double total = static_cast<double>(completedTicks) + static_cast<double>(skippedTicks);
    if (total < 1.0) {
        return 0.0;
    }
    return static_cast<double>(skippedTicks) / total;
}

SamplingDiagnostics::Verdict SamplingDiagnostics::verdict(double sampleInterval) const noexcept {
    if (!lastDurationSeconds) {
        return Verdict::unknown;
    }
    // Checked before the slow threshold: with an interval of 2, a duration of 2.5 is overlapping,
    // 1.2 is slow and 0.3 is healthy.
    if (*lastDurationSeconds >= sampleInterval) {
        return Verdict::overlapping;
    }
    if (*lastDurationSeconds >= slowPassSeconds) {
        return Verdict::slow;
    }
    return Verdict::healthy;
}

std::string_view SamplingDiagnostics::name(Verdict verdict) noexcept {
    switch (verdict) {
        case Verdict::unknown:
            return "unknown";
        case Verdict::healthy:
            return "healthy";
        case Verdict::slow:
            return "slow";
        case Verdict::overlapping:
            return "overlapping";
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

}  // namespace tollward

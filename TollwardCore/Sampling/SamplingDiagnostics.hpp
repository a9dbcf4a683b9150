#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// How the sampling passes of this run went: their durations, how many completed and how many
// timer ticks were skipped because a pass was still running. Kept in memory only.
struct SamplingDiagnostics {
    enum class Verdict { unknown, healthy, slow, overlapping };
    // A pass this long or longer counts as slow.
    static constexpr double slowPassSeconds = 1.0;

    std::optional<double> lastDurationSeconds;
    double maxDurationSeconds = 0.0;
    std::int64_t completedTicks = 0;
    std::int64_t skippedTicks = 0;
    std::optional<Date> lastCompletedAt;
    std::optional<Date> lastSkippedAt;

    void recordCompleted(double duration, Date at);
    void recordSkipped(Date at);

    // Skipped ticks over all ticks, 0 before the first.
    [[nodiscard]] double skipRate() const noexcept;
    // Judged from the last pass alone.
    [[nodiscard]] Verdict verdict(double sampleInterval) const noexcept;
    // The case name, as the debug snapshot shows it.
    [[nodiscard]] static std::string_view name(Verdict verdict) noexcept;

    bool operator==(const SamplingDiagnostics&) const = default;
};

}  // namespace tollward

/*
 * Builds the plan tab's display strings from budget figures and checks and converts its numeric
 * entries, with no Qt types. Byte amounts are formatted by MenuPresentation::format.
 * acceptsPlanGB, magnitude and carrierBytes guard the steps between typed gigabytes, signed
 * offsets and unsigned byte counts.
 */
#include "TollwardUI/Settings/PlanPresentation.hpp"

#include <algorithm>
#include <cmath>

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Storage/BudgetStore.hpp"

namespace tollward::PlanPresentation {

namespace {

// Binary gigabytes: a carrier reading of 1.5 becomes 1.5 × 1073741824 = 1610612736 bytes.
constexpr double bytesPerGB = 1024.0 * 1024.0 * 1024.0;

}  // namespace

bool acceptsPlanGB(double planGB) noexcept {
    return std::isfinite(planGB) && planGB >= 0.0 && planGB <= maximumPlanGB;
}

std::string dailyBudgetLine(std::uint64_t dailyBudgetBytes) {
    return "Daily budget " + MenuPresentation::format(dailyBudgetBytes) + ".";
}

std::string usedLine(const BudgetStatus& status) {
    // The cast truncates toward zero, so a used fraction of 0.399 shows as 39%.
    const auto percent = static_cast<int>(status.usedFraction() * 100.0);
    return MenuPresentation::format(status.usedBytes) + " (" + std::to_string(percent) + "%)";
}

std::string leftLine(const BudgetStatus& status) {
    return MenuPresentation::format(status.remainingBytes()) + " · " +
           std::to_string(status.daysRemaining) + " days";
}

std::string measuredNote() {
    // Truncated to whole minutes, so a quick-restart window of 90 seconds would read as 1 minute.
    const auto minutes = static_cast<int>(BudgetStore::quickRestartSeconds / 60.0);
    return "Measured at the network interface, so it includes protocol overhead and traffic "
           "from while the tollward wasn't running, if it started again on the same hotspot "
           "within " +
           std::to_string(minutes) +
           " minutes; a longer stop shows as a period that couldn't be measured. Your carrier "
           "counts from their side, so expect a small difference either way.";
}

std::optional<std::string> gapNote(const BudgetStatus& status) {
    if (status.unmeasuredGaps < 1) {
        return std::nullopt;
    }
    return std::to_string(status.unmeasuredGaps) + " period(s) this cycle couldn't be " +
           "measured (the hotspot interface was reconnected, or the tollward wasn't running). " +
           "Actual usage is higher than shown — calibrate below.";
}

std::optional<std::string> calibrationLine(std::int64_t offsetBytes) {
    // A zero offset gives no line, so the caller hides the label and the Clear button.
    if (offsetBytes == 0) {
        return std::nullopt;
    }
    // Negative offsets get a Unicode minus sign, and the amount goes through magnitude so the
    // formatter only ever sees unsigned bytes.
    const std::string sign = offsetBytes > 0 ? "+" : "−";
    return "Adjusted by " + sign + MenuPresentation::format(magnitude(offsetBytes)) +
           " this cycle.";
}

std::uint64_t magnitude(std::int64_t bytes) noexcept {
    if (bytes >= 0) {
        return static_cast<std::uint64_t>(bytes);
    }
    // -(bytes + 1) is representable for every negative value, the most negative included.
    return static_cast<std::uint64_t>(-(bytes + 1)) + 1;
}

std::optional<std::uint64_t> carrierBytes(double readingGB) noexcept {
    // NaN fails every comparison, so it needs its own test; positive infinity gets past this check
    // and is capped by the min below.
    if (std::isnan(readingGB) || readingGB < 0.0) {
        return std::nullopt;
    }
    // Capping the reading at maximumCarrierReadingGB first keeps the product finite before
    // clampToUInt64 turns it into a byte count.
    return Numeric::clampToUInt64(std::min(readingGB, maximumCarrierReadingGB) * bytesPerGB);
}

}  // namespace tollward::PlanPresentation

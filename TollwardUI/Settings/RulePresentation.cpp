/*
 * Converts rule limits between bytes and the megabytes the rules tab shows, names window lengths,
 * and derives a new rule's default limit and its budget-share caption, all as stateless functions.
 */
#include "TollwardUI/Settings/RulePresentation.hpp"

#include <cmath>

#include "TollwardCore/Foundation/DecimalText.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward::RulePresentation {

namespace {

// Binary megabytes: 1 MB is 1,048,576 bytes.
constexpr double bytesPerMB = 1024.0 * 1024.0;
// 2^64, the first byte count a limit cannot hold.
constexpr double limitRange = 18446744073709551616.0;

}  // namespace

std::string windowName(double seconds) {
    if (seconds >= 3600.0) {
        return std::to_string(Numeric::clampToInt64(seconds / 3600.0)) + "h";
    }
    // Below an hour the name is in minutes: 900 s gives 15, shown as "15min".
    return std::to_string(Numeric::clampToInt64(seconds / 60.0)) + "min";
}

std::uint64_t addedRuleThreshold(double windowSeconds, std::uint64_t dailyBudgetBytes) noexcept {
    const double share = windowSeconds >= 3600.0 ? 0.35 : 0.045;
    // Example: with a daily budget of 1,000,000 bytes, a 3600 s window gets 350,000 bytes and a
    // 300 s window gets 45,000.
    return Numeric::clampToUInt64(share * static_cast<double>(dailyBudgetBytes));
}

std::string shareCaption(std::uint64_t thresholdBytes, double planGB) {
    const double percent = RuleDerivation::shareOfDailyBudget(thresholdBytes, planGB) * 100.0;
    return "≈ " + DecimalText::fixed(percent, 1) + "% of daily budget";
}

double megabytes(std::uint64_t bytes) noexcept {
    return static_cast<double>(bytes) / bytesPerMB;
}

std::optional<std::uint64_t> thresholdBytes(double megabytes) noexcept {
    if (!std::isfinite(megabytes)) {
        return std::nullopt;
    }
    // Zero and negative figures become 0 bytes. For example, 1.5 MB gives 1,572,864 bytes.
    const double bytes = megabytes > 0.0 ? megabytes * bytesPerMB : 0.0;
    // This is checked before the cast, because converting a double of 2^64 or more to uint64_t is
    // undefined.
    if (bytes >= limitRange) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace tollward::RulePresentation

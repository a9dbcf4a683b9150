/*
 * Small functions that decide how a row looks, with no widget state. They turn an app's bytes, the
 * threshold and a snooze end into the marker text, bar level and colour, red-figure choice and
 * accessible names.
 */
#include "TollwardUI/MenuBar/UsageRowModel.hpp"

#include <cmath>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Warnings/MenuPresentation.hpp"

namespace tollward::UsageRowModel {

std::optional<std::string> snoozeMarker(const std::optional<Date>& snoozedUntil, Date now) {
    if (!snoozedUntil) {
        return std::nullopt;
    }
    const double left = snoozedUntil->secondsSince(now);
    // Written as `!(left > 0)` so that NaN is rejected along with zero and negative times.
    if (!(left > 0)) {
        return std::nullopt;
    }
    // Truncates to whole minutes: 119 seconds left shows "zzz 1m", and under a minute shows "zzz
    // 0m".
    return "zzz " + std::to_string(Numeric::clampToInt64(std::trunc(left / 60.0))) + "m";
}

Bar bar(std::uint64_t bytes, std::uint64_t threshold) noexcept {
    if (threshold == 0) {
        return {};
    }
    const double ratio = MenuPresentation::ratio(bytes, threshold);
    return {ratio, Style::usageColour(ratio)};
}

bool isOverThreshold(std::uint64_t bytes, std::uint64_t threshold) noexcept {
    return threshold > 0 && bytes >= threshold;
}

std::string toggleName(std::string_view app, bool isExpanded) {
    return std::string(isExpanded ? "Collapse " : "Explain ") + std::string(app);
}

std::string detailsName(std::string_view app) {
    return "Open details for " + std::string(app);
}

}  // namespace tollward::UsageRowModel

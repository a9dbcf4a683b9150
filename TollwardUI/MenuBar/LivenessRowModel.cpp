/*
 * Builds the liveness row's content from LivenessStats: a peak for the primary window that is
 * still this week's at `now`, if there is one; a symbol that switches from the seal to the bell
 * once triggerCount is nonzero; the trigger summary; and the watch duration.
 */
#include "TollwardUI/MenuBar/LivenessRowModel.hpp"

#include "TollwardCore/Foundation/ByteFormatter.hpp"

namespace tollward::LivenessRowModel {

Lines lines(const LivenessStats& stats, std::string_view primaryWindowLabel,
            std::uint64_t primaryThreshold, Date now) {
    Lines result;
    if (const auto peak = stats.peak(primaryWindowLabel, now)) {
        // Both the peak's bytes and the threshold go through MenuPresentation::format.
        result.peak = Peak{peak->app + " " + MenuPresentation::format(peak->bytes),
                           "of " + MenuPresentation::format(primaryThreshold)};
    }
    result.symbol = stats.triggerCount == 0 ? "checkmark.seal" : "bell.badge";
    result.triggers = stats.triggerSummary();
    result.watchedFor = "tollwarding for " + stats.tollwardedDurationText();
    return result;
}

}  // namespace tollward::LivenessRowModel

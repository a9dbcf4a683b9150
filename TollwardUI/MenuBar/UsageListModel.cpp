/*
 * Turns sampled per-app usage and the primary rule into the text and rows of the panel's usage
 * list. `list` takes the first case that applies: a warning when sampling is blocked or the last
 * pass failed, an empty-list line when there is no usage, and otherwise rows. Only that last case
 * calls `rows`. `rows` uses `noiseFloor` of the primary rule's threshold to decide which apps get
 * their own row. `threshold` turns a missing rule into 0, which gives the 1 MiB floor.
 */
#include "TollwardUI/MenuBar/UsageListModel.hpp"

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward::UsageListModel {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
// At 20 MiB a twentieth is exactly 1 MiB, so the floor does not jump as a threshold crosses this
// point.
constexpr std::uint64_t floorSwitch = 20 * MiB;

}  // namespace

std::optional<TollwardRule> primaryRule(const std::vector<TollwardRule>& rules) {
    const TollwardRule* best = nullptr;
    for (const TollwardRule& rule : rules) {
        // The strict `<` keeps the earlier rule when two windows are equal, and disabled rules are
        // never candidates.
        if (rule.enabled && (best == nullptr || rule.windowSeconds < best->windowSeconds)) {
            best = &rule;
        }
    }
    // Copies the rule out, so the result does not point into `rules`.
    return best != nullptr ? std::optional(*best) : std::nullopt;
}

std::string windowLabel(const std::optional<TollwardRule>& primary) {
    return primary ? primary->windowLabel() : std::string(defaultWindowLabel);
}

std::uint64_t threshold(const std::optional<TollwardRule>& primary) noexcept {
    return primary ? primary->thresholdBytes : 0;
}

std::uint64_t noiseFloor(std::uint64_t threshold) noexcept {
    // For example, a 100 MiB threshold gives a 5 MiB floor, while 10 MiB or 0 (no rule) gives 1
    // MiB.
    return threshold >= floorSwitch ? threshold / 20 : MiB;
}

Rows rows(const std::vector<AppUsage>& usage, std::uint64_t threshold) {
    const std::uint64_t floor = noiseFloor(threshold);
    Rows result;
    for (const AppUsage& app : usage) {
        // An app at or above the floor still goes to the others once six rows are taken, so the
        // summary counts both small apps and the overflow.
        if (app.bytes >= floor && result.shown.size() < maximumRows) {
            result.shown.push_back(app);
        } else {
            ++result.othersCount;
            // A ledger fed by a broken counter can hold sums near the top of the range.
            result.othersBytes = Numeric::saturatingAdd(result.othersBytes, app.bytes);
        }
    }
    // When every app got a row there is no summary line.
    if (result.othersCount > 0) {
        result.summary = std::to_string(result.othersCount) + " more apps \u00B7 " +
                         MenuPresentation::format(result.othersBytes);
    }
    return result;
}

List list(const Inputs& inputs) {
    List result;
    result.title = "Last " + windowLabel(inputs.primary);
    if (inputs.primary) {
        result.limit = "limit " + MenuPresentation::format(inputs.primary->thresholdBytes);
    }
    // With sampling blocked and no reason given, the warning is present but empty, and the rows
    // still stay empty.
    if (!inputs.capabilities.canSampleTraffic) {
        result.warning = inputs.capabilities.samplingBlockedReason().value_or("");
    } else if (inputs.sampleFailed) {
        result.warning = std::string(retryWarning);
    } else if (inputs.usage.empty()) {
        // Tells "no traffic" apart from "not running" only when nothing else applies.
        result.emptyText = inputs.isRunning ? "No traffic yet" : "Tollward is off";
    } else {
        result.rows = rows(inputs.usage, threshold(inputs.primary));
    }
    return result;
}

}  // namespace tollward::UsageListModel

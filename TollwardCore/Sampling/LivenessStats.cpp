/*
 * Keeps running statistics for the liveness file: totalTollwardedSeconds, the trigger count and
 * last trigger time, and the largest recent app traffic for each window label. Peaks expire after
 * peakLifetimeSeconds: record prunes them relative to its own time, and peak filters them by the
 * time it is asked. toJson and fromJson carry the fields through Json, decode parses text first,
 * and load and save go through Persistence under livenessFile.
 */
#include "TollwardCore/Sampling/LivenessStats.hpp"

#include <algorithm>
#include <limits>

#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward {

void LivenessStats::addTollwarded(double seconds) {
    // Gaps that are not positive, and gaps of longestCountedGapSeconds or more, add nothing. A
    // long pause is therefore dropped entirely, not counted in part.
    if (seconds > 0.0 && seconds < longestCountedGapSeconds) {
        totalTollwardedSeconds += seconds;
    }
}

void LivenessStats::recordTrigger(Date at) {
    // A hand-edited file may hold the largest count; it stays there rather than wrap.
    if (triggerCount < std::numeric_limits<std::int64_t>::max()) {
        ++triggerCount;
    }
    lastTriggerAt = at;
}

void LivenessStats::record(const std::string& app, std::uint64_t bytes,
                           const std::string& windowLabel, Date at) {
    if (bytes == 0) {
        return;
    }
    const Date oldestKept = at.adding(-peakLifetimeSeconds);
    // Pruning runs before the lookup, so an expired peak for this label is replaced by the new
    // sample whatever its size.
    std::erase_if(recentPeaks, [&](const Peak& peak) { return peak.at < oldestKept; });
    const auto existing = std::find_if(recentPeaks.begin(), recentPeaks.end(),
                                       [&](const Peak& p) { return p.windowLabel == windowLabel; });
    // At most one peak is kept per window label, and it is replaced only by strictly more bytes. A
    // tie keeps the earlier peak and its app.
    if (existing == recentPeaks.end()) {
        recentPeaks.push_back(Peak{app, bytes, windowLabel, at});
    } else if (existing->bytes < bytes) {
        *existing = Peak{app, bytes, windowLabel, at};
    }
}

std::optional<LivenessStats::Peak> LivenessStats::peak(std::string_view windowLabel,
                                                       Date now) const {
    const Date oldestShown = now.adding(-peakLifetimeSeconds);
    for (const auto& candidate : recentPeaks) {
        // This method is const, so expired peaks still in the list are skipped rather than
        // removed. A peak exactly at the cut-off is still shown.
        if (candidate.windowLabel == windowLabel && !(candidate.at < oldestShown)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string LivenessStats::tollwardedDurationText() const {
    // Negative, non-finite or huge watch times only come from hand-edited files.
    const std::int64_t t = std::max<std::int64_t>(0, Numeric::clampToInt64(totalTollwardedSeconds));
    // Worked values: 125 s gives "2m", 3725 s gives "1h 2m", and 90061 s gives "1d 1h". Remainders
    // are truncated, never rounded.
    if (t < 3600) {
        return std::to_string(t / 60) + "m";
    }
    if (t < 86400) {
        return std::to_string(t / 3600) + "h " + std::to_string(t % 3600 / 60) + "m";
    }
    return std::to_string(t / 86400) + "d " + std::to_string(t % 86400 / 3600) + "h";
}

std::string LivenessStats::triggerSummary() const {
    if (triggerCount == 0) {
        return "never triggered";
    }
    return std::to_string(triggerCount) + " times";
}

Json::Ordered LivenessStats::toJson() const {
    Json::Ordered peaks = Json::Ordered::array();
    for (const auto& peak : recentPeaks) {
        Json::Ordered item = Json::Ordered::object();
        item["app"] = peak.app;
        item["bytes"] = peak.bytes;
        item["windowLabel"] = peak.windowLabel;
        item["at"] = Json::finite(peak.at.secondsSince2001());
        peaks.push_back(std::move(item));
    }
    Json::Ordered document = Json::Ordered::object();
    document["totalTollwardedSeconds"] = Json::finite(totalTollwardedSeconds);
    document["recentPeaks"] = std::move(peaks);
    document["triggerCount"] = triggerCount;
    // An absent trigger time writes no key, and fromJson reads that back as no time.
    if (lastTriggerAt) {
        document["lastTriggerAt"] = Json::finite(lastTriggerAt->secondsSince2001());
    }
    return document;
}

std::optional<LivenessStats> LivenessStats::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    LivenessStats stats;
    stats.totalTollwardedSeconds = reader.optionalDouble("totalTollwardedSeconds").value_or(0.0);
    if (const Json::Value* peaks = reader.optionalArray("recentPeaks")) {
        for (const auto& item : *peaks) {
            Json::ObjectReader peakReader(item);
            auto app = peakReader.requiredString("app");
            const auto bytes = peakReader.requiredUInt64("bytes");
            auto windowLabel = peakReader.requiredString("windowLabel");
            const auto at = peakReader.requiredDouble("at");
            // A single peak that the reader rejects discards the whole decode, not just that peak.
            if (!peakReader.ok()) {
                return std::nullopt;
            }
            stats.recentPeaks.push_back(
                Peak{std::move(*app), *bytes, std::move(*windowLabel), Date(*at)});
        }
    }
    stats.triggerCount = reader.optionalInt64("triggerCount").value_or(0);
    if (const auto at = reader.optionalDouble("lastTriggerAt")) {
        stats.lastTriggerAt = Date(*at);
    }
    // This final check covers the optional top-level fields. Loaded peaks are neither pruned nor
    // merged by label here.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return stats;
}

std::optional<LivenessStats> LivenessStats::decode(std::string_view text) {
    const auto value = Json::parseObject(text);
    if (!value) {
        return std::nullopt;
    }
    return fromJson(*value);
}

std::optional<LivenessStats> LivenessStats::load(const std::filesystem::path& directory) {
    return Persistence::load(Persistence::livenessFile, &LivenessStats::decode, directory);
}

void LivenessStats::save(const std::filesystem::path& directory) const {
    Persistence::save(toJson(), Persistence::livenessFile, directory);
}

}  // namespace tollward

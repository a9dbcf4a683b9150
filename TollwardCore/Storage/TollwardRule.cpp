/*
 * Gives each rule its display label and its JSON form. windowLabel picks the largest whole unit
 * that divides the window. toJson writes the five fields with the id normalized. fromJson reads
 * every key before it judges, so a rule is rebuilt only when all keys, the UUID and the level
 * pass.
 */
#include "TollwardCore/Storage/TollwardRule.hpp"

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"

namespace tollward {

std::string TollwardRule::windowLabel() const {
    return windowLabel(windowSeconds);
}

std::string TollwardRule::windowLabel(double windowSeconds) {
    // Windows beyond the 64-bit range (a file can hold 1e300) are labelled at the range's end
    // rather than converted with undefined behaviour; NaN reads as 0.
    const std::int64_t seconds = Numeric::clampToInt64(windowSeconds);
    // The largest unit that divides evenly wins. 5400 is not whole hours (5400 % 3600 = 1800) but
    // gives "90min", 45 gives "45s", and 0 gives "0h".
    if (seconds % 3600 == 0) {
        return std::to_string(seconds / 3600) + "h";
    }
    if (seconds % 60 == 0) {
        return std::to_string(seconds / 60) + "min";
    }
    return std::to_string(seconds) + "s";
}

Json::Ordered TollwardRule::toJson() const {
    Json::Ordered object = Json::Ordered::object();
    object["id"] = Uuid::normalized(id);
    object["windowSeconds"] = Json::finite(windowSeconds);
    object["thresholdBytes"] = thresholdBytes;
    object["level"] = rawValue(level);
    object["enabled"] = enabled;
    return object;
}

std::optional<TollwardRule> TollwardRule::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto id = reader.requiredString("id");
    const auto window = reader.requiredDouble("windowSeconds");
    const auto threshold = reader.requiredUInt64("thresholdBytes");
    const auto levelText = reader.requiredString("level");
    const auto enabled = reader.requiredBool("enabled");
    // The dereferences below depend on this single check of every read. Normalizing the id on read
    // means UUID text in another letter case loads as the same upper-case id that toJson writes.
    if (!reader.ok() || !Uuid::isValid(*id)) {
        return std::nullopt;
    }
    const auto level = actionLevelFromRawValue(*levelText);
    if (!level) {
        return std::nullopt;
    }
    return TollwardRule{Uuid::normalized(*id), *window, *threshold, *level, *enabled};
}

}  // namespace tollward

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/ActionLevel.hpp"

namespace tollward {

// An app that moves at least `thresholdBytes` within the last `windowSeconds` has crossed the
// rule. Nothing is validated: a window of 0 or below and a threshold of 0 are kept as given.
struct TollwardRule {
    std::string id;  // upper-case UUID text; a new rule gets Uuid::generate()
    double windowSeconds;
    std::uint64_t thresholdBytes;
    ActionLevel level;
    bool enabled;

    // The window as the user sees it: "1h", "90min", "45s".
    [[nodiscard]] std::string windowLabel() const;
    [[nodiscard]] static std::string windowLabel(double windowSeconds);

    // One object with exactly the five keys, in declaration order.
    [[nodiscard]] Json::Ordered toJson() const;
    // Absent when a key is missing, null or of the wrong kind, the id is not a UUID or the level
    // is not one of the four; other keys are ignored.
    [[nodiscard]] static std::optional<TollwardRule> fromJson(const Json::Value& value);

    bool operator==(const TollwardRule&) const = default;
};

}  // namespace tollward

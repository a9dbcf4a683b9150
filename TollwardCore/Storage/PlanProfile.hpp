#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"
#include "TollwardCore/Storage/UsageProfile.hpp"

namespace tollward {

// One data plan of the user, typically the plan of one phone: its size, billing cycle, usage
// profile, rules and the state file of its monthly budget.
struct PlanProfile {
    std::string id;  // upper-case UUID text
    std::string name;
    double planGB = 30.0;  // GB of 1024³ bytes
    // Stored as given, not clamped; the budget store keeps its own clamped copy.
    std::int64_t billingCycleStartDay = 1;
    UsageProfile usageProfile = UsageProfile::developer;
    std::vector<TollwardRule> rules;
    // A plain file name inside the state directory, fixed when the profile is made.
    std::string budgetFile;

    // A new id and "budget.json"; the rules derived from the plan when none are given.
    [[nodiscard]] static PlanProfile makeDefault(
        std::string name, double planGB, std::int64_t billingCycleStartDay,
        UsageProfile usageProfile, std::optional<std::vector<TollwardRule>> rules = std::nullopt);
    // A further 30 GB developer profile whose budget file carries its id.
    [[nodiscard]] static PlanProfile makeAdditional(std::string name);

    // "budget-<id>.json".
    [[nodiscard]] static std::string budgetFileFor(const std::string& id);

    // All seven keys, in declaration order.
    [[nodiscard]] Json::Ordered toJson() const;
    // Missing or null keys take their defaults (a new id, "My plan", 30 GB, day 1, developer,
    // rules derived from the plan, "budget.json"); a key of the wrong type, an id that is not a
    // UUID, an unknown usage profile or a rule that does not decode rejects the profile. A
    // budget file that is not a plain file name, or names another state file or one of the
    // program's runtime files (a lock, temporary or rejected file), is replaced by
    // "budget-<id>.json" so that the budget never leaves the state directory.
    [[nodiscard]] static std::optional<PlanProfile> fromJson(const Json::Value& value);

    bool operator==(const PlanProfile&) const = default;
};

}  // namespace tollward

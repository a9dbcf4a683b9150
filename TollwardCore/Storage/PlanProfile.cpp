/*
 * Builds plan profiles and converts them to and from JSON. `makeDefault` gives the first profile,
 * which uses the shared "budget.json". `makeAdditional` gives each further profile a budget file
 * named after its fresh id through `budgetFileFor`. `fromJson` fills defaults for missing keys and
 * passes every stored budget file name through `isUsableBudgetFile`. A stored name can therefore
 * only point at a plain file in the state directory that no other state or runtime file uses.
 */
#include "TollwardCore/Storage/PlanProfile.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward {

namespace {

constexpr std::string_view defaultName = "My plan";
constexpr double defaultPlanGB = 30.0;

// A budget file must not be one of the other state files or the program's own runtime files,
// which its saves would overwrite.
bool isUsableBudgetFile(std::string_view name) {
    // `Persistence::budgetFile` is not in this list, so a profile may keep the shared
    // "budget.json"; names of the form "budget-<id>.json" also pass, because only exact names are
    // compared.
    static constexpr std::array<std::string_view, 7> otherStateFiles = {
        Persistence::settingsFile,
        Persistence::ledgerFile,
        Persistence::livenessFile,
        Persistence::suspendedFile,
        Persistence::enforcementHistoryFile,
        Persistence::explanationsFile,
        "notifications.log"};
    return Persistence::isPlainFileName(name) && !Persistence::isRuntimeFileName(name) &&
           std::find(otherStateFiles.begin(), otherStateFiles.end(), name) == otherStateFiles.end();
}

}  // namespace

PlanProfile PlanProfile::makeDefault(std::string name, double planGB,
                                     std::int64_t billingCycleStartDay, UsageProfile usageProfile,
                                     std::optional<std::vector<TollwardRule>> rules) {
    // Given rules, even an empty list, are used as they are; only an absent optional leads to
    // derived rules.
    auto chosenRules =
        rules ? std::move(*rules) : RuleDerivation::defaultRules(planGB, usageProfile);
    return PlanProfile{Uuid::generate(),
                       std::move(name),
                       planGB,
                       billingCycleStartDay,
                       usageProfile,
                       std::move(chosenRules),
                       std::string(Persistence::budgetFile)};
}

PlanProfile PlanProfile::makeAdditional(std::string name) {
    std::string id = Uuid::generate();
    // The file name is built from the id before the id is moved into the profile.
    std::string file = budgetFileFor(id);
    return PlanProfile{std::move(id),
                       std::move(name),
                       defaultPlanGB,
                       1,
                       UsageProfile::developer,
                       RuleDerivation::defaultRules(defaultPlanGB, UsageProfile::developer),
                       std::move(file)};
}

std::string PlanProfile::budgetFileFor(const std::string& id) {
    return "budget-" + id + ".json";
}

Json::Ordered PlanProfile::toJson() const {
    Json::Ordered ruleList = Json::Ordered::array();
    for (const auto& rule : rules) {
        ruleList.push_back(rule.toJson());
    }
    Json::Ordered object = Json::Ordered::object();
    object["id"] = Uuid::normalized(id);
    object["name"] = name;
    object["planGB"] = Json::finite(planGB);
    object["billingCycleStartDay"] = billingCycleStartDay;
    object["usageProfile"] = rawValue(usageProfile);
    object["rules"] = std::move(ruleList);
    object["budgetFile"] = budgetFile;
    return object;
}

std::optional<PlanProfile> PlanProfile::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto id = reader.optionalString("id");
    auto name = reader.optionalString("name");
    const auto planGB = reader.optionalDouble("planGB");
    const auto cycleDay = reader.optionalInt64("billingCycleStartDay");
    const auto usageText = reader.optionalString("usageProfile");
    const Json::Value* ruleList = reader.optionalArray("rules");
    auto budgetFile = reader.optionalString("budgetFile");
    // A wrong type from any of the seven reads above shows up in this one `reader.ok()` check; a
    // present id that is not UUID text also rejects the profile.
    if (!reader.ok() || (id && !Uuid::isValid(*id))) {
        return std::nullopt;
    }
    // Starting at developer lets an absent key keep the default, while a present but unknown name
    // rejects the profile.
    std::optional<UsageProfile> usage = UsageProfile::developer;
    if (usageText) {
        usage = usageProfileFromRawValue(*usageText);
        if (!usage) {
            return std::nullopt;
        }
    }

    PlanProfile profile;
    profile.id = id ? Uuid::normalized(*id) : Uuid::generate();
    profile.name = name ? std::move(*name) : std::string(defaultName);
    profile.planGB = planGB.value_or(defaultPlanGB);
    profile.billingCycleStartDay = cycleDay.value_or(1);
    profile.usageProfile = *usage;
    // A present but empty array gives a profile with no rules; only a missing array derives
    // defaults, from the plan size and usage profile already set above.
    if (ruleList != nullptr) {
        for (const auto& element : *ruleList) {
            auto rule = TollwardRule::fromJson(element);
            if (!rule) {
                return std::nullopt;
            }
            profile.rules.push_back(std::move(*rule));
        }
    } else {
        profile.rules = RuleDerivation::defaultRules(profile.planGB, profile.usageProfile);
    }
    if (!budgetFile) {
        profile.budgetFile = Persistence::budgetFile;
    } else if (isUsableBudgetFile(*budgetFile)) {
        profile.budgetFile = std::move(*budgetFile);
    } else {
        // The fallback uses the id set above, whether normalized or newly generated, so a rejected
        // name is always replaced by that profile's own "budget-<ID>.json".
        profile.budgetFile = budgetFileFor(profile.id);
    }
    return profile;
}

}  // namespace tollward

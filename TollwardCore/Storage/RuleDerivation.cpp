/*
 * Derives the default rules from a plan. `dailyBudgetBytes` takes a thirtieth of the plan in
 * bytes. `factors` picks, for each usage profile, the shares of that budget given to the 60 s and
 * 3600 s rules. `pendingChanges` compares existing rules with derived ones, so each difference can
 * be shown through `summary`.
 */
#include "TollwardCore/Storage/RuleDerivation.hpp"

#include <algorithm>

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"

namespace tollward::RuleDerivation {

namespace {

struct Factors {
    double shortRule;
    double longRule;
};

constexpr double shortWindowSeconds = 60;
constexpr double longWindowSeconds = 3600;

Factors factors(UsageProfile profile) noexcept {
    switch (profile) {
        case UsageProfile::light:
            return {0.03, 0.25};
        case UsageProfile::developer:
            return {0.045, 0.35};
        case UsageProfile::heavy:
            return {0.08, 0.5};
    }
    // Reached only for a value outside the three named cases; such a value gets the developer
    // shares.
    return {0.045, 0.35};
}

}  // namespace

std::string PendingRuleChange::summary() const {
    std::string line = windowLabel + " " + MenuPresentation::format(currentBytes) + " → ";
    return line + (derivedBytes ? MenuPresentation::format(*derivedBytes) : "removed");
}

std::uint64_t dailyBudgetBytes(double planGB) noexcept {
    // Example: 30 GB is 32212254720 bytes, and a thirtieth of that is 1073741824.
    return Numeric::clampToUInt64(planGB * 1024 * 1024 * 1024 / 30);
}

std::vector<TollwardRule> defaultRules(double planGB, UsageProfile profile) {
    const auto daily = static_cast<double>(dailyBudgetBytes(planGB));
    const Factors share = factors(profile);
    // Example for a 30 GB developer plan: 0.045 and 0.35 of 1073741824 give 48318382 and 375809638
    // bytes after truncation.
    return {
        TollwardRule{Uuid::generate(), shortWindowSeconds,
                     Numeric::clampToUInt64(share.shortRule * daily), ActionLevel::notify, true},
        TollwardRule{Uuid::generate(), longWindowSeconds,
                     Numeric::clampToUInt64(share.longRule * daily), ActionLevel::ask, true},
    };
}

double shareOfDailyBudget(std::uint64_t bytes, double planGB) noexcept {
    const std::uint64_t daily = dailyBudgetBytes(planGB);
    // The budget is zero for a plan that is zero, negative or not a number, and dividing by it
    // below would be a division by zero.
    if (daily == 0) {
        return 0.0;
    }
    return static_cast<double>(bytes) / static_cast<double>(daily);
}

std::vector<PendingRuleChange> pendingChanges(const std::vector<TollwardRule>& current,
                                              const std::vector<TollwardRule>& derived) {
    std::vector<PendingRuleChange> changes;
    for (const auto& rule : current) {
        // The first derived rule of a window is the one compared.
        const auto match = std::find_if(derived.begin(), derived.end(), [&](const TollwardRule& d) {
            return d.windowSeconds == rule.windowSeconds;
        });
        // A current rule whose threshold equals the derived one produces no entry; several current
        // rules with the same window are all compared with the same first derived rule.
        if (match == derived.end()) {
            changes.push_back({rule.windowLabel(), rule.thresholdBytes, std::nullopt});
        } else if (match->thresholdBytes != rule.thresholdBytes) {
            changes.push_back({rule.windowLabel(), rule.thresholdBytes, match->thresholdBytes});
        }
    }
    return changes;
}

}  // namespace tollward::RuleDerivation

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Storage/TollwardRule.hpp"
#include "TollwardCore/Storage/UsageProfile.hpp"

// Default rules from the size of the monthly plan: a thirtieth of it is the daily budget, and
// the plan's usage profile decides what share of that a short and a long rule get.
namespace tollward::RuleDerivation {

// One difference between the current rules and freshly derived ones, for the user to confirm.
struct PendingRuleChange {
    std::string windowLabel;
    std::uint64_t currentBytes = 0;
    // Absent when no derived rule has the current rule's window.
    std::optional<std::uint64_t> derivedBytes;

    [[nodiscard]] bool isRemoval() const noexcept { return !derivedBytes; }
    // "1min 40.0 MB → 46.1 MB", or "15min 100.0 MB → removed".
    [[nodiscard]] std::string summary() const;

    bool operator==(const PendingRuleChange&) const = default;
};

// planGB × 1024³ ÷ 30, truncated; a plan that is negative or not a number gives 0, one beyond
// the 64-bit range the largest value.
[[nodiscard]] std::uint64_t dailyBudgetBytes(double planGB) noexcept;

// A 60 s rule that notifies and a 3600 s rule that asks, each with a fresh id.
[[nodiscard]] std::vector<TollwardRule> defaultRules(double planGB, UsageProfile profile);

// `bytes` as a fraction of the daily budget; 0 when there is no budget.
[[nodiscard]] double shareOfDailyBudget(std::uint64_t bytes, double planGB) noexcept;

// What replacing `current` by `derived` would change, in the order of the current rules. Rules
// are matched by window alone; a derived rule whose window no current rule has is not listed.
[[nodiscard]] std::vector<PendingRuleChange> pendingChanges(
    const std::vector<TollwardRule>& current, const std::vector<TollwardRule>& derived);

}  // namespace tollward::RuleDerivation

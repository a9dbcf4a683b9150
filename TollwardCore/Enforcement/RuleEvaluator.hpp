#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/RuleBreach.hpp"
#include "TollwardCore/Sampling/AppUsage.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"

// Holds per-app usage against the rules. Pure: the window totals come from the caller.
namespace tollward::RuleEvaluator {

// Per-app totals over the trailing window of the given length in seconds, one entry per app.
using UsageLookup = std::function<std::vector<AppUsage>(double windowSeconds)>;

// At most one breach per app: its highest-level crossed rule, the earlier rule on a tie of
// levels. Sorted by level, then bytes, highest first. Disabled rules are not looked up.
[[nodiscard]] std::vector<RuleBreach> evaluate(const std::vector<TollwardRule>& rules,
                                               const UsageLookup& lookup);

// Apps that over the longest enabled window have moved at least `longRatio` of that rule's
// threshold while over the shortest they moved less than `shortRatio` of its threshold.
[[nodiscard]] std::set<std::string> chronicApps(const std::vector<TollwardRule>& rules,
                                                const UsageLookup& lookup, double longRatio,
                                                double shortRatio);

}  // namespace tollward::RuleEvaluator

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// One app's bytes over the trailing window of the given length in seconds.
using AppBytesLookup = std::function<std::uint64_t(double windowSeconds)>;

// The breach as it stands now: its rule, found by id, as `rules` hold it and the app's bytes over
// that rule's window. Absent when the rule is gone or disabled or the bytes fall short of it.
[[nodiscard]] std::optional<RuleBreach> restate(const RuleBreach& breach,
                                                const std::vector<TollwardRule>& rules,
                                                const AppBytesLookup& bytes);

// Apps that over the longest enabled window have moved at least `longRatio` of that rule's
// threshold while over the shortest they moved less than `shortRatio` of its threshold.
[[nodiscard]] std::set<std::string> chronicApps(const std::vector<TollwardRule>& rules,
                                                const UsageLookup& lookup, double longRatio,
                                                double shortRatio);

}  // namespace tollward::RuleEvaluator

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

// Every enabled rule among `rules` that the app's bytes cross, each as a breach of the app with
// its bytes over that rule's window and `pids`: highest level first, the earlier rule on a tie.
[[nodiscard]] std::vector<RuleBreach> crossed(const std::string& app,
                                              const std::set<std::int32_t>& pids,
                                              const std::vector<TollwardRule>& rules,
                                              const AppBytesLookup& bytes);

// Apps that over the longest enabled window have moved at least `longRatio` of that rule's
// threshold while over the shortest they moved less than `shortRatio` of its threshold.
[[nodiscard]] std::set<std::string> chronicApps(const std::vector<TollwardRule>& rules,
                                                const UsageLookup& lookup, double longRatio,
                                                double shortRatio);

}  // namespace tollward::RuleEvaluator

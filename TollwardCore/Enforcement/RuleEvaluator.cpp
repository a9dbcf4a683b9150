/*
 * Measures per-app usage against the enabled rules, with window totals supplied by caller
 * callbacks. evaluate folds every app's crossed rules into one strongest breach each, crossed
 * lists every rule one app crosses, and chronicApps compares each app's share of the longest and
 * shortest enabled windows.
 */
#include "TollwardCore/Enforcement/RuleEvaluator.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace tollward::RuleEvaluator {

std::vector<RuleBreach> evaluate(const std::vector<TollwardRule>& rules,
                                 const UsageLookup& lookup) {
    // Keyed by app so each app keeps one breach; the map also leaves the list alphabetical, which
    // stable_sort keeps for equal level and bytes.
    std::map<std::string, RuleBreach> byApp;
    for (const TollwardRule& rule : rules) {
        if (!rule.enabled) {
            continue;
        }
        for (const AppUsage& usage : lookup(rule.windowSeconds)) {
            // A total equal to the threshold counts as crossed: a threshold of 500 is crossed by
            // 500 bytes.
            if (usage.bytes < rule.thresholdBytes) {
                continue;
            }
            const auto found = byApp.find(usage.app);
            if (found == byApp.end()) {
                byApp.emplace(usage.app, RuleBreach{usage.app, rule, usage.bytes, usage.pids});
            } else if (rule.level > found->second.level()) {
                found->second = RuleBreach{usage.app, rule, usage.bytes, usage.pids};
            }
        }
    }
    std::vector<RuleBreach> breaches;
    breaches.reserve(byApp.size());
    for (auto& entry : byApp) {
        breaches.push_back(std::move(entry.second));
    }
    std::stable_sort(breaches.begin(), breaches.end(),
                     [](const RuleBreach& a, const RuleBreach& b) {
                         if (a.level() != b.level()) {
                             return a.level() > b.level();
                         }
                         return a.bytes > b.bytes;
                     });
    return breaches;
}

std::vector<RuleBreach> crossed(const std::string& app, const std::set<std::int32_t>& pids,
                                const std::vector<TollwardRule>& rules,
                                const AppBytesLookup& bytes) {
    std::vector<RuleBreach> breaches;
    for (const TollwardRule& rule : rules) {
        if (!rule.enabled) {
            continue;
        }
        // Each rule asks for its own window, so two rules with the same window call the lookup
        // twice.
        const std::uint64_t used = bytes(rule.windowSeconds);
        if (used >= rule.thresholdBytes) {
            breaches.push_back(RuleBreach{app, rule, used, pids});
        }
    }
    std::stable_sort(
        breaches.begin(), breaches.end(),
        [](const RuleBreach& a, const RuleBreach& b) { return a.level() > b.level(); });
    return breaches;
}

std::set<std::string> chronicApps(const std::vector<TollwardRule>& rules, const UsageLookup& lookup,
                                  double longRatio, double shortRatio) {
    const TollwardRule* shortRule = nullptr;
    const TollwardRule* longRule = nullptr;
    for (const TollwardRule& rule : rules) {
        if (!rule.enabled) {
            continue;
        }
        // Ties keep the first rule met: with two enabled 60-second rules, the first is the short
        // rule.
        if (shortRule == nullptr || rule.windowSeconds < shortRule->windowSeconds) {
            shortRule = &rule;
        }
        if (longRule == nullptr || rule.windowSeconds > longRule->windowSeconds) {
            longRule = &rule;
        }
    }
    std::set<std::string> chronic;
    // Fewer than two distinct enabled windows leave nothing to compare, so no app is chronic;
    // longRule is set whenever shortRule is.
    if (shortRule == nullptr || !(longRule->windowSeconds > shortRule->windowSeconds)) {
        return chronic;
    }
    std::map<std::string, std::uint64_t> shortBytes;
    for (const AppUsage& usage : lookup(shortRule->windowSeconds)) {
        shortBytes.emplace(usage.app, usage.bytes);
    }
    // A threshold of 0 is treated as 1 so the shares below never divide by zero.
    const double longLimit =
        static_cast<double>(std::max<std::uint64_t>(longRule->thresholdBytes, 1));
    const double shortLimit =
        static_cast<double>(std::max<std::uint64_t>(shortRule->thresholdBytes, 1));
    for (const AppUsage& usage : lookup(longRule->windowSeconds)) {
        const auto found = shortBytes.find(usage.app);
        // An app missing from the short window counts as 0 bytes there.
        const double shortUsed =
            found == shortBytes.end() ? 0.0 : static_cast<double>(found->second);
        const double longShare = static_cast<double>(usage.bytes) / longLimit;
        const double shortShare = shortUsed / shortLimit;
        // Example: thresholds 1000 (long) and 100 (short), ratios 0.8 and 0.2; 900 long bytes
        // (0.9) and 10 short bytes (0.1) make an app chronic, 30 short bytes (0.3) do not.
        if (longShare >= longRatio && shortShare < shortRatio) {
            chronic.insert(usage.app);
        }
    }
    return chronic;
}

}  // namespace tollward::RuleEvaluator

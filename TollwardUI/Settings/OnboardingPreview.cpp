/*
 * Turns a daily budget and a list of rules into the preview's text. Byte counts go through the
 * menu's formatter, and the rules keep their order, one line each.
 */
#include "TollwardUI/Settings/OnboardingPreview.hpp"

#include "TollwardCore/Foundation/ByteFormatter.hpp"

namespace tollward::OnboardingPreview {

std::string dailyBudgetLine(std::uint64_t dailyBudgetBytes) {
    return "Daily budget " + MenuPresentation::format(dailyBudgetBytes);
}

std::vector<RuleLine> ruleLines(const std::vector<TollwardRule>& rules) {
    std::vector<RuleLine> lines;
    lines.reserve(rules.size());
    for (const TollwardRule& rule : rules) {
        lines.push_back({"Over " + MenuPresentation::format(rule.thresholdBytes),
                         "in " + rule.windowLabel(), std::string(label(rule.level))});
    }
    return lines;
}

}  // namespace tollward::OnboardingPreview

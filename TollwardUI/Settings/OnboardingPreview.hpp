#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TollwardCore/Storage/TollwardRule.hpp"

// What onboarding shows it will set up. Plain functions without Qt.
namespace tollward::OnboardingPreview {

// One derived rule as the preview shows it: "Over 46.1 MB", "in 1min", "Notify me".
struct RuleLine {
    std::string threshold;
    std::string window;
    std::string level;

    bool operator==(const RuleLine&) const = default;
};

// "Daily budget 1.00 GB".
[[nodiscard]] std::string dailyBudgetLine(std::uint64_t dailyBudgetBytes);
[[nodiscard]] std::vector<RuleLine> ruleLines(const std::vector<TollwardRule>& rules);

}  // namespace tollward::OnboardingPreview

#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "TollwardCore/Storage/TollwardRule.hpp"

namespace tollward::testing {

// The window and threshold of each rule, leaving out their ids, which are new on every
// derivation.
inline std::vector<std::pair<double, std::uint64_t>> shape(const std::vector<TollwardRule>& rules) {
    std::vector<std::pair<double, std::uint64_t>> result;
    for (const auto& rule : rules) {
        result.emplace_back(rule.windowSeconds, rule.thresholdBytes);
    }
    return result;
}

}  // namespace tollward::testing

#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "TollwardCore/Storage/ActionLevel.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"

namespace tollward {

// One app over one rule: the app's bytes within that rule's window and its processes.
struct RuleBreach {
    std::string app;
    TollwardRule rule;
    std::uint64_t bytes;
    std::set<std::int32_t> pids;

    [[nodiscard]] ActionLevel level() const noexcept { return rule.level; }

    bool operator==(const RuleBreach&) const = default;
};

}  // namespace tollward

#pragma once

#include <string>
#include <vector>

#include "TollwardCore/Sampling/AppUsage.hpp"
#include "TollwardCore/Storage/AppPolicyTable.hpp"

// What the Apps tab lists and what its app picker offers. Plain functions without Qt widgets.
namespace tollward::AppPolicyPresentation {

// The picker offers at most this many of the apps seen recently.
inline constexpr int pickerLimit = 40;

// The apps with a policy of their own, blocked and never-limited together, in code-point
// order (upper-case initials first).
[[nodiscard]] std::vector<std::string> configured(const AppPolicyTable& policies);

// The seen apps whose name contains the query regardless of case, in the given order; all of
// them for an empty query (blanks count as typed).
[[nodiscard]] std::vector<AppUsage> candidates(std::vector<AppUsage> seen,
                                               const std::string& query);

}  // namespace tollward::AppPolicyPresentation

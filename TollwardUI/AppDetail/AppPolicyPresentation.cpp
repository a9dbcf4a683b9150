/*
 * Two plain helpers: `configured` merges an `AppPolicyTable`'s blocked and never-limited apps into
 * one sorted list. `candidates` keeps the seen apps whose name contains a query, ignoring case.
 */
#include "TollwardUI/AppDetail/AppPolicyPresentation.hpp"

#include <QString>
#include <algorithm>

#include "TollwardUI/Kit/QtText.hpp"

namespace tollward::AppPolicyPresentation {

// Plain byte order puts upper case first: "Xcode" sorts before "curl" because 'X' (0x58) is below
// 'c' (0x63).
std::vector<std::string> configured(const AppPolicyTable& policies) {
    std::vector<std::string> names = policies.apps(AppPolicy::always);
    const std::vector<std::string> never = policies.apps(AppPolicy::never);
    names.insert(names.end(), never.begin(), never.end());
    // UTF-8 bytes compare in the order of their code points.
    std::sort(names.begin(), names.end());
    return names;
}

// `seen` is taken by value and filtered in place. An empty query returns it unchanged, but a query
// of only blanks still filters.
std::vector<AppUsage> candidates(std::vector<AppUsage> seen, const std::string& query) {
    if (query.empty()) {
        return seen;
    }
    const QString wanted = qtText(query);
    std::erase_if(seen, [&wanted](const AppUsage& usage) {
        return !qtText(usage.app).contains(wanted, Qt::CaseInsensitive);
    });
    return seen;
}

}  // namespace tollward::AppPolicyPresentation

#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "TollwardCore/Catalog/AppExplanation.hpp"

namespace tollward {

// Finds the catalog entry for an app name: by the exact name first, then regardless of case,
// unless the case-free form belongs to more than one catalog key (then only exact names match).
class ExplanationStore {
public:
    using Map = std::unordered_map<std::string, AppExplanation>;

    explicit ExplanationStore(Map pack);

    // The name is used as given: no trimming, no path or suffix removal, no partial matching.
    [[nodiscard]] std::optional<AppExplanation> explanation(const std::string& name) const;

    [[nodiscard]] const Map& exact() const noexcept { return exact_; }
    // Every entry under the lower-case form of its key, except forms that two keys share.
    [[nodiscard]] const Map& caseFolded() const noexcept { return caseFolded_; }

private:
    Map exact_;
    Map caseFolded_;
};

}  // namespace tollward

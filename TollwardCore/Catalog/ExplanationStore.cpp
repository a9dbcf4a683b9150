/*
 * Builds a case-free index beside the exact catalog map and answers lookups from the exact map
 * first, then from that index. Lower-casing goes through ICU with the root locale, so the folded
 * form does not depend on the user's locale.
 */
#include "TollwardCore/Catalog/ExplanationStore.hpp"

#include <unordered_set>
#include <utility>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tollward {
namespace {

// Full Unicode lower-case mapping, the same in every locale (so "İ" becomes "i̇" everywhere).
std::string lowercased(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace

// A form met a second time goes into shared and is erased after the loop. So keys "Foo" and "foo"
// both drop out of caseFolded_, and only exact lookups find them. A third colliding key cannot
// re-add the form, because the first entry is still present when it is checked.
ExplanationStore::ExplanationStore(Map pack) : exact_(std::move(pack)) {
    std::unordered_set<std::string> shared;
    for (const auto& [key, entry] : exact_) {
        auto form = lowercased(key);
        if (caseFolded_.contains(form)) {
            shared.insert(std::move(form));
        } else {
            caseFolded_.emplace(std::move(form), entry);
        }
    }
    for (const auto& form : shared) {
        caseFolded_.erase(form);
    }
}

std::optional<AppExplanation> ExplanationStore::explanation(const std::string& name) const {
    if (const auto found = exact_.find(name); found != exact_.end()) {
        return found->second;
    }
    // The query is folded the same way, so "FOO" finds the entry of a single key "Foo" but nothing
    // when "Foo" and "foo" both exist.
    if (const auto found = caseFolded_.find(lowercased(name)); found != caseFolded_.end()) {
        return found->second;
    }
    return std::nullopt;
}

}  // namespace tollward

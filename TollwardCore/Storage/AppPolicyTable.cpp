/*
 * Holds one policy per app in a map keyed by the exact label, and stores only the values that are
 * not global, so the absence of an entry is what means global. Every write goes through set,
 * including those from the constructor and from JSON reading, so a global entry never stays
 * stored. Listings are sorted by the composed (NFC) form of each label. The JSON form round-trips
 * through toJson and fromJson.
 */
#include "TollwardCore/Storage/AppPolicyTable.hpp"

#include <algorithm>
#include <utility>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "TollwardCore/Storage/DevToolPresets.hpp"

namespace tollward {

namespace {

// The canonically composed form; UTF-8 bytes of it compare in the order of their scalars.
std::string composed(const std::string& text) {
    // If ICU gives no normalizer or fails to normalize, the text is returned unchanged, so sorting
    // still works, falling back to raw bytes for that label.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) {
        return text;
    }
    const icu::UnicodeString normalized =
        nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) {
        return text;
    }
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

}  // namespace

// Goes through set, so any `global` value in the map is dropped instead of stored.
AppPolicyTable::AppPolicyTable(const std::map<std::string, AppPolicy>& entries) {
    for (const auto& [app, policy] : entries) {
        set(policy, app);
    }
}

AppPolicy AppPolicyTable::policy(const std::string& app) const {
    const auto found = entries_.find(app);
    return found == entries_.end() ? AppPolicy::global : found->second;
}

void AppPolicyTable::set(AppPolicy policy, const std::string& app) {
    if (policy == AppPolicy::global) {
        entries_.erase(app);
    } else {
        entries_[app] = policy;
    }
}

void AppPolicyTable::remove(const std::string& app) {
    entries_.erase(app);
}

std::vector<std::string> AppPolicyTable::apps(AppPolicy policy) const {
    // The pairs sort by composed form first and then by the stored label. Two labels that compose
    // alike, such as precomposed and decomposed spellings of one accented name, both stay listed,
    // in a fixed order.
    std::vector<std::pair<std::string, std::string>> keyed;  // composed form, label
    for (const auto& [app, stored] : entries_) {
        if (stored == policy) {
            keyed.emplace_back(composed(app), app);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> result;
    result.reserve(keyed.size());
    for (auto& entry : keyed) {
        result.push_back(std::move(entry.second));
    }
    return result;
}

// try_emplace leaves any existing entry untouched, including `never`, so a choice the user made
// for a preset tool is kept and is not reported as added.
std::vector<std::string> AppPolicyTable::addDevToolPresets() {
    std::vector<std::string> added;
    for (const std::string_view name : DevToolPresets::names) {
        const auto [position, inserted] =
            entries_.try_emplace(std::string(name), AppPolicy::always);
        if (inserted) {
            added.push_back(position->first);
        }
    }
    return added;
}

Json::Ordered AppPolicyTable::toJson() const {
    Json::Ordered object = Json::Ordered::object();
    for (const auto& [app, policy] : entries_) {
        // Members come out in the map's key order, which is the byte order of the labels.
        object[app] = rawValue(policy);
    }
    return object;
}

AppPolicyTable AppPolicyTable::fromJson(const Json::Value& value) {
    AppPolicyTable table;
    if (!value.is_object()) {
        return table;
    }
    for (const auto& [app, member] : value.items()) {
        const auto text = Json::asString(member);
        // A non-string value or an unknown string gives no policy. A raw "global" goes through set
        // and stores nothing.
        const auto policy = text ? appPolicyFromRawValue(*text) : std::nullopt;
        if (policy) {
            table.set(*policy, app);
        }
    }
    return table;
}

}  // namespace tollward

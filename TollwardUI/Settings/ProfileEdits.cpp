/*
 * Looks up plan profiles and their rules by id in the engine's settings and applies in-place edits
 * to them. Each edit first checks that its target exists in the engine's current settings and
 * returns false without touching the engine if it does not. Otherwise it hands one lambda to
 * engine.editSettings, which finds the target again inside the settings it is given and runs the
 * caller's change on it. Rule edits and rule removal both go through editProfile, so each of them
 * makes a single editSettings call.
 */
#include "TollwardUI/Settings/ProfileEdits.hpp"

#include <algorithm>

namespace tollward::ProfileEdits {

namespace {

// One template serves both const and mutable lists. With a const container the result points to
// const, so findProfile and the edit lambdas share one search. The first profile with a matching
// id wins, and a list without that id gives nullptr.
template <typename Profiles>
auto* profileIn(Profiles& profiles, const std::string& id) {
    const auto found = std::find_if(profiles.begin(), profiles.end(),
                                    [&id](const PlanProfile& profile) { return profile.id == id; });
    return found != profiles.end() ? &*found : nullptr;
}

// The same search over one profile's rules: the first rule with the id, or nullptr.
template <typename Rules>
auto* ruleIn(Rules& rules, const std::string& id) {
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&id](const TollwardRule& rule) { return rule.id == id; });
    return found != rules.end() ? &*found : nullptr;
}

}  // namespace

const PlanProfile* findProfile(const TollwardSettings& settings, const std::string& profileID) {
    return profileIn(settings.profiles, profileID);
}

const TollwardRule* findRule(const TollwardSettings& settings, const std::string& profileID,
                             const std::string& ruleID) {
    const PlanProfile* profile = findProfile(settings, profileID);
    // A missing profile ends the search before any rule list is read, so a rule id that exists
    // only under another profile is not found.
    return profile != nullptr ? ruleIn(profile->rules, ruleID) : nullptr;
}

bool editProfile(TollwardEngine& engine, const std::string& profileID,
                 const std::function<void(PlanProfile&)>& change) {
    // A missing profile returns false here, so editSettings is never called for it.
    if (findProfile(engine.settings(), profileID) == nullptr) {
        return false;
    }
    engine.editSettings(
        [&](TollwardSettings& settings) { change(*profileIn(settings.profiles, profileID)); });
    return true;
}

bool editRule(TollwardEngine& engine, const std::string& profileID, const std::string& ruleID,
              const std::function<void(TollwardRule&)>& change) {
    // A missing rule returns false even when its profile exists. Past this check the result is
    // whatever editProfile returns.
    if (findRule(engine.settings(), profileID, ruleID) == nullptr) {
        return false;
    }
    return editProfile(engine, profileID,
                       [&](PlanProfile& profile) { change(*ruleIn(profile.rules, ruleID)); });
}

bool removeRule(TollwardEngine& engine, const std::string& profileID, const std::string& ruleID) {
    if (findRule(engine.settings(), profileID, ruleID) == nullptr) {
        return false;
    }
    return editProfile(engine, profileID, [&](PlanProfile& profile) {
        // Removes every rule whose id matches, not just the first one.
        std::erase_if(profile.rules, [&](const TollwardRule& rule) { return rule.id == ruleID; });
    });
}

}  // namespace tollward::ProfileEdits

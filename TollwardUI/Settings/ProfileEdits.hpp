#pragma once

#include <functional>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"

// Edits of one plan profile or one of its rules, addressed by id: a view bound to a profile or
// rule edits that one even when the list was re-sorted or another profile became active since
// it was drawn, and changes nothing when it is gone. Each edit that finds its target is one
// in-place change of the engine's settings, applied and saved there.
namespace tollward::ProfileEdits {

// Null when there is no such profile or rule.
[[nodiscard]] const PlanProfile* findProfile(const TollwardSettings& settings,
                                             const std::string& profileID);
[[nodiscard]] const TollwardRule* findRule(const TollwardSettings& settings,
                                           const std::string& profileID, const std::string& ruleID);

bool editProfile(TollwardEngine& engine, const std::string& profileID,
                 const std::function<void(PlanProfile&)>& change);
bool editRule(TollwardEngine& engine, const std::string& profileID, const std::string& ruleID,
              const std::function<void(TollwardRule&)>& change);
bool removeRule(TollwardEngine& engine, const std::string& profileID, const std::string& ruleID);

}  // namespace tollward::ProfileEdits

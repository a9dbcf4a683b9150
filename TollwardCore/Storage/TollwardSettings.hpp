#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/AppPolicy.hpp"
#include "TollwardCore/Storage/AppPolicyTable.hpp"
#include "TollwardCore/Storage/CountDirection.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Storage/PlanProfile.hpp"
#include "TollwardCore/Storage/TollwardRule.hpp"
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"
#include "TollwardCore/Storage/UsageProfile.hpp"

namespace tollward {

// Every choice the user makes, as one plain value: copies are independent, and two values are
// equal when every stored field is. No field is range-checked.
struct TollwardSettings {
    // Never empty; the first profile stands in when `activeProfileID` names none of them.
    std::vector<PlanProfile> profiles;
    std::string activeProfileID;  // upper-case UUID text
    // Interface name -> the profile last chosen while that interface was the metered route.
    std::map<std::string, std::string> lastProfileByInterface;
    // Set when the value was read from a settings file without plan profiles; never stored.
    bool migratedFromLegacyPlan = false;
    double sampleInterval = 5.0;  // seconds
    CountDirection direction = CountDirection::both;
    bool meteredOnly = true;
    bool notify = true;
    EnforcementAction enforcementAction = EnforcementAction::suspend;
    double snoozeMinutes = 15.0;
    AppPolicyTable appPolicies;
    // App label -> the end of its "stop asking today".
    std::map<std::string, Date> mutedAsksUntil;
    // Apps whose "always" came from the dev-tools preset and that the user has not set since.
    std::set<std::string> presetSeededApps;
    // Names that become never-limit policies whenever the settings are read.
    std::vector<std::string> protectedExtra;
    bool onboarded = false;
    bool tetherHintDismissed = false;
    UpdateCheckConsent updateCheckConsent = UpdateCheckConsent::unasked;
    std::optional<Date> updateLastCheckedAt;
    UpdateCheckConsent explainConsent = UpdateCheckConsent::unasked;

    // One default plan profile ("My plan", 30 GB, day 1, developer, derived rules) with a fresh
    // id, which is the active one; every other field at its default.
    TollwardSettings();

    // The profile with the active id, else the first.
    [[nodiscard]] const PlanProfile& activeProfile() const;
    // Replaces the profile with the active id, else the first; the active id stays as it is.
    void setActiveProfile(PlanProfile profile);

    // The active profile's fields; each setter changes only that one field of it.
    [[nodiscard]] double planGB() const;
    void setPlanGB(double planGB);
    [[nodiscard]] std::int64_t billingCycleStartDay() const;
    void setBillingCycleStartDay(std::int64_t day);
    [[nodiscard]] UsageProfile profile() const;
    void setProfile(UsageProfile profile);
    [[nodiscard]] const std::vector<TollwardRule>& rules() const;
    void setRules(std::vector<TollwardRule> rules);

    // How long the usage ledger keeps buckets: the largest enabled window of any profile, at
    // least an hour, so that a switch of profile prunes nothing another profile still counts.
    [[nodiscard]] double requiredRetention() const;
    // The window of the usage list: the smallest enabled window, or 60 s when none is enabled.
    [[nodiscard]] double primaryWindow() const;
    // A thirtieth of the active plan, in bytes.
    [[nodiscard]] std::uint64_t dailyBudgetBytes() const;

    // The user's own choice for the app; it no longer counts as seeded by the preset.
    void setPolicy(AppPolicy policy, const std::string& app);
    // Sets every preset tool without a policy to always and records them as seeded.
    void addDevToolPresets();
    // Seeded by the preset and still on always.
    [[nodiscard]] bool wasSeededByPreset(const std::string& app) const;
    // Replaces the active profile's rules by those derived from its plan size and usage profile.
    void rederiveRules();

    bool operator==(const TollwardSettings&) const = default;

private:
    // The active profile's slot in `profiles`, or null when the list is empty.
    [[nodiscard]] const PlanProfile* activeProfileSlot() const;
};

}  // namespace tollward

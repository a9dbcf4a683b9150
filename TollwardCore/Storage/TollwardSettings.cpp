/*
 * Keeps the plan fields on the profile list rather than on the settings. Each plan getter reads
 * the active profile, and each setter copies it, changes one field and writes it back through
 * setActiveProfile. activeProfileSlot is the one lookup both sides share: it falls back to the
 * first profile, and to a shared default only when the list is empty. The other methods derive the
 * ledger retention and the list window from the rules, and keep presetSeededApps in step with the
 * policy table.
 */
#include "TollwardCore/Storage/TollwardSettings.hpp"

#include <algorithm>
#include <utility>

#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward {

namespace {

constexpr double minimumRetention = 3600.0;
constexpr double primaryWindowWithoutRules = 60.0;

PlanProfile defaultProfile() {
    return PlanProfile::makeDefault("My plan", 30.0, 1, UsageProfile::developer);
}

// Stands in for the active profile of a value whose profile list was emptied from outside.
const PlanProfile& emptyListProfile() {
    // A function-local static, so the reference that activeProfile returns stays valid after the
    // call; it is built once, on first use.
    static const PlanProfile profile = defaultProfile();
    return profile;
}

}  // namespace

TollwardSettings::TollwardSettings()
    : profiles{defaultProfile()}, activeProfileID(profiles[0].id) {}

const PlanProfile* TollwardSettings::activeProfileSlot() const {
    if (profiles.empty()) {
        return nullptr;
    }
    const auto found = std::find_if(profiles.begin(), profiles.end(), [this](const auto& profile) {
        return profile.id == activeProfileID;
    });
    // An active id that names no profile resolves to the first profile, so getters and setters
    // always work on the same slot.
    return found != profiles.end() ? &*found : &profiles.front();
}

const PlanProfile& TollwardSettings::activeProfile() const {
    const PlanProfile* slot = activeProfileSlot();
    return slot != nullptr ? *slot : emptyListProfile();
}

void TollwardSettings::setActiveProfile(PlanProfile profile) {
    const PlanProfile* slot = activeProfileSlot();
    if (slot == nullptr) {
        // Writing into an empty list restores the one-profile minimum.
        profiles.push_back(std::move(profile));
        return;
    }
    // The slot's offset from data() gives its index, because the const pointer cannot be written
    // through.
    profiles[static_cast<std::size_t>(slot - profiles.data())] = std::move(profile);
}

double TollwardSettings::planGB() const {
    return activeProfile().planGB;
}

void TollwardSettings::setPlanGB(double planGB) {
    // With an empty list this copies the shared default, and the write then makes that copy the
    // sole profile.
    auto profile = activeProfile();
    profile.planGB = planGB;
    setActiveProfile(std::move(profile));
}

std::int64_t TollwardSettings::billingCycleStartDay() const {
    return activeProfile().billingCycleStartDay;
}

void TollwardSettings::setBillingCycleStartDay(std::int64_t day) {
    auto profile = activeProfile();
    profile.billingCycleStartDay = day;
    setActiveProfile(std::move(profile));
}

UsageProfile TollwardSettings::profile() const {
    return activeProfile().usageProfile;
}

void TollwardSettings::setProfile(UsageProfile usageProfile) {
    auto profile = activeProfile();
    profile.usageProfile = usageProfile;
    setActiveProfile(std::move(profile));
}

const std::vector<TollwardRule>& TollwardSettings::rules() const {
    return activeProfile().rules;
}

void TollwardSettings::setRules(std::vector<TollwardRule> rules) {
    auto profile = activeProfile();
    profile.rules = std::move(rules);
    setActiveProfile(std::move(profile));
}

double TollwardSettings::requiredRetention() const {
    // Disabled rules are skipped even when their window is larger. For example, enabled windows of
    // 600 and 7200 in two profiles give 7200, while only a 600 rule gives 3600.
    double largest = minimumRetention;
    for (const auto& profile : profiles) {
        for (const auto& rule : profile.rules) {
            if (rule.enabled && rule.windowSeconds > largest) {
                largest = rule.windowSeconds;
            }
        }
    }
    return largest;
}

double TollwardSettings::primaryWindow() const {
    std::optional<double> smallest;
    // Only the active profile's rules count here, unlike in requiredRetention.
    for (const auto& rule : rules()) {
        if (rule.enabled && (!smallest || rule.windowSeconds < *smallest)) {
            smallest = rule.windowSeconds;
        }
    }
    return smallest.value_or(primaryWindowWithoutRules);
}

std::uint64_t TollwardSettings::dailyBudgetBytes() const {
    return RuleDerivation::dailyBudgetBytes(planGB());
}

void TollwardSettings::setPolicy(AppPolicy policy, const std::string& app) {
    appPolicies.set(policy, app);
    // Erasing the mark makes wasSeededByPreset false for the app, even when the user's own choice
    // is always.
    presetSeededApps.erase(app);
}

void TollwardSettings::addDevToolPresets() {
    for (auto& name : appPolicies.addDevToolPresets()) {
        presetSeededApps.insert(std::move(name));
    }
}

bool TollwardSettings::wasSeededByPreset(const std::string& app) const {
    // The policy test means a mark left after appPolicies was changed directly counts only while
    // the app is still on always.
    return presetSeededApps.contains(app) && appPolicies.policy(app) == AppPolicy::always;
}

void TollwardSettings::rederiveRules() {
    // Goes through setRules, so only the active profile's rules are replaced; other profiles keep
    // theirs.
    setRules(RuleDerivation::defaultRules(planGB(), profile()));
}

}  // namespace tollward

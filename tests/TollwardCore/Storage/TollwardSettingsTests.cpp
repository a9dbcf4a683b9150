/*
 * Checks the in-memory settings model and how its mirror getters and setters, such as `planGB` and
 * `setRules`, act on the profile picked by `activeProfileID`. The tests cover the default value,
 * the fall-back to the first profile when the id is stale or the list is empty, and retention and
 * primary window computed from the enabled rules. They also cover how the user's own policy choice
 * ends preset seeding, rederiving rules, and equality over every stored field.
 */
#include "TollwardCore/Storage/TollwardSettings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/DevToolPresets.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"

namespace tollward {
namespace {

// Every rule gets a new UUID, so two rules made by this helper are never equal.
TollwardRule rule(double windowSeconds, bool enabled) {
    return TollwardRule{Uuid::generate(), windowSeconds, 1000, ActionLevel::notify, enabled};
}

TEST(TollwardSettingsTests, DefaultValueHoldsOneFreshPlanAndEveryDefault) {
    const TollwardSettings settings;
    ASSERT_EQ(settings.profiles.size(), 1u);
    const PlanProfile& plan = settings.profiles.front();
    EXPECT_EQ(settings.activeProfileID, plan.id);
    EXPECT_TRUE(Uuid::isValid(plan.id));
    EXPECT_EQ(plan.name, "My plan");
    EXPECT_EQ(plan.planGB, 30.0);
    EXPECT_EQ(plan.billingCycleStartDay, 1);
    EXPECT_EQ(plan.usageProfile, UsageProfile::developer);
    EXPECT_EQ(plan.budgetFile, "budget.json");
    ASSERT_EQ(plan.rules.size(), 2u);
    EXPECT_EQ(plan.rules[0].windowSeconds, 60.0);
    EXPECT_EQ(plan.rules[0].thresholdBytes, 48'318'382u);
    EXPECT_EQ(plan.rules[0].level, ActionLevel::notify);
    EXPECT_EQ(plan.rules[1].windowSeconds, 3600.0);
    EXPECT_EQ(plan.rules[1].thresholdBytes, 375'809'638u);
    EXPECT_EQ(plan.rules[1].level, ActionLevel::ask);

    EXPECT_TRUE(settings.lastProfileByInterface.empty());
    EXPECT_FALSE(settings.migratedFromLegacyPlan);
    EXPECT_EQ(settings.sampleInterval, 5.0);
    EXPECT_EQ(settings.direction, CountDirection::both);
    EXPECT_TRUE(settings.meteredOnly);
    EXPECT_TRUE(settings.notify);
    EXPECT_EQ(settings.enforcementAction, EnforcementAction::suspend);
    EXPECT_EQ(settings.snoozeMinutes, 15.0);
    EXPECT_TRUE(settings.appPolicies.isEmpty());
    EXPECT_TRUE(settings.mutedAsksUntil.empty());
    EXPECT_TRUE(settings.presetSeededApps.empty());
    EXPECT_TRUE(settings.protectedExtra.empty());
    EXPECT_FALSE(settings.onboarded);
    EXPECT_FALSE(settings.tetherHintDismissed);
    EXPECT_EQ(settings.updateCheckConsent, UpdateCheckConsent::unasked);
    EXPECT_FALSE(settings.updateLastCheckedAt.has_value());
    EXPECT_EQ(settings.explainConsent, UpdateCheckConsent::unasked);
    EXPECT_EQ(settings.dailyBudgetBytes(), 1'073'741'824u);

    // Each default value is made afresh, ids included.
    const TollwardSettings other;
    EXPECT_NE(other.activeProfileID, settings.activeProfileID);
    EXPECT_NE(other.rules()[0].id, settings.rules()[0].id);
    // Two default values never compare equal, because their plan and rule ids differ.
    EXPECT_NE(other, settings);
}

TEST(TollwardSettingsTests, MirrorsWriteOnlyTheirFieldOfTheActiveProfile) {
    TollwardSettings settings;
    PlanProfile second = PlanProfile::makeAdditional("Travel");
    settings.profiles.push_back(second);
    settings.activeProfileID = second.id;

    // The second profile is active, so each setter changes it alone: the first profile keeps 30 GB
    // and its two rules.
    settings.setPlanGB(50);
    settings.setBillingCycleStartDay(31);
    settings.setProfile(UsageProfile::heavy);
    settings.setRules({rule(120, true)});

    const PlanProfile& active = settings.profiles[1];
    // Comparing addresses shows that `activeProfile()` returns a reference into `profiles`, not a
    // copy.
    EXPECT_EQ(&settings.activeProfile(), &active);
    EXPECT_EQ(active.planGB, 50.0);
    EXPECT_EQ(active.billingCycleStartDay, 31);
    EXPECT_EQ(active.usageProfile, UsageProfile::heavy);
    ASSERT_EQ(active.rules.size(), 1u);
    EXPECT_EQ(active.rules[0].windowSeconds, 120.0);
    EXPECT_EQ(active.id, second.id);
    EXPECT_EQ(active.name, "Travel");
    // The setters leave the id, name and budget file of the profile untouched.
    EXPECT_EQ(active.budgetFile, second.budgetFile);
    EXPECT_EQ(settings.profiles[0].planGB, 30.0);
    EXPECT_EQ(settings.profiles[0].rules.size(), 2u);

    // Writing a profile with another id replaces the active slot and keeps the active id.
    PlanProfile replacement = PlanProfile::makeAdditional("Other");
    settings.setActiveProfile(replacement);
    EXPECT_EQ(settings.profiles[1], replacement);
    EXPECT_EQ(settings.activeProfileID, second.id);
}

TEST(TollwardSettingsTests, AStaleActiveIdFallsBackToTheFirstProfile) {
    TollwardSettings settings;
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel"));
    settings.activeProfileID = Uuid::generate();
    // The active id matches no profile, so the first profile is used both for reading and for the
    // setters.
    EXPECT_EQ(&settings.activeProfile(), &settings.profiles[0]);
    settings.setPlanGB(10);
    EXPECT_EQ(settings.profiles[0].planGB, 10.0);
    EXPECT_EQ(settings.profiles[1].planGB, 30.0);
    EXPECT_EQ(settings.planGB(), 10.0);
}

TEST(TollwardSettingsTests, AnEmptiedProfileListDoesNotStopTheProgram) {
    TollwardSettings settings;
    settings.profiles.clear();
    // With the list empty, the getters return the plan defaults, and retention falls back to 3600.
    EXPECT_EQ(settings.planGB(), 30.0);
    EXPECT_EQ(settings.requiredRetention(), 3600.0);
    settings.setPlanGB(20);
    // A setter on an empty list first creates one profile, then writes to it.
    ASSERT_EQ(settings.profiles.size(), 1u);
    EXPECT_EQ(settings.planGB(), 20.0);
}

TEST(TollwardSettingsTests, RetentionAndPrimaryWindowFollowTheEnabledRules) {
    struct Case {
        std::vector<TollwardRule> rules;
        double retention;
        double primary;
    };
    // Retention is the largest enabled window but never less than 3600; the primary window is the
    // smallest enabled window, or 60 when none is enabled. For example, rules of 60 and a disabled
    // 86400 give 3600 and 60, while a single 3601 gives 3601 for both. A 30-second rule goes below
    // 60.
    const Case cases[] = {
        {{rule(60, true), rule(86400, false)}, 3600, 60},
        {{rule(300, true), rule(7200, true)}, 7200, 300},
        {{rule(7200, true), rule(300, true)}, 7200, 300},
        {{rule(600, false)}, 3600, 60},
        {{}, 3600, 60},
        {{rule(30, true), rule(3600, true)}, 3600, 30},
        {{rule(3601, true)}, 3601, 3601},
    };
    for (const Case& c : cases) {
        TollwardSettings settings;
        settings.setRules(c.rules);
        // The message only shows how many rules there were, which does not tell apart every case.
        EXPECT_EQ(settings.requiredRetention(), c.retention) << c.rules.size();
        EXPECT_EQ(settings.primaryWindow(), c.primary) << c.rules.size();
    }
}

TEST(TollwardSettingsTests, RetentionCoversTheEnabledRulesOfEveryProfile) {
    TollwardSettings settings;
    settings.setRules({rule(60, true)});
    PlanProfile travel = PlanProfile::makeAdditional("Travel");
    travel.rules = {rule(7200, true), rule(86400, false)};
    settings.profiles.push_back(travel);
    // `travel`'s enabled 7200 sets the retention even though `travel` is not active, while its
    // disabled 86400 is ignored.
    EXPECT_EQ(settings.requiredRetention(), 7200.0);
    // The usage list still follows the active profile alone.
    EXPECT_EQ(settings.primaryWindow(), 60.0);
}

TEST(TollwardSettingsTests, TheUsersPolicyChoiceEndsThePresetSeeding) {
    TollwardSettings settings;
    settings.setPolicy(AppPolicy::never, "git");
    // `git` already has a choice made by the user, so adding the presets neither overrides it nor
    // marks it as seeded.
    settings.addDevToolPresets();
    EXPECT_EQ(settings.appPolicies.policy("git"), AppPolicy::never);
    EXPECT_FALSE(settings.presetSeededApps.contains("git"));
    // Exactly one preset was skipped, which means `git` is one of the presets.
    EXPECT_EQ(settings.presetSeededApps.size(), DevToolPresets::names.size() - 1);
    EXPECT_TRUE(settings.wasSeededByPreset("Docker"));

    // A later choice by the user removes a seeded app from the seeded set. Setting it back to
    // always does not restore the seeded status.
    settings.setPolicy(AppPolicy::never, "Docker");
    EXPECT_EQ(settings.appPolicies.policy("Docker"), AppPolicy::never);
    EXPECT_FALSE(settings.presetSeededApps.contains("Docker"));
    EXPECT_FALSE(settings.wasSeededByPreset("Docker"));
    settings.setPolicy(AppPolicy::always, "Docker");
    EXPECT_FALSE(settings.wasSeededByPreset("Docker"));

    // Seeded but no longer always (the entry removed elsewhere) does not count.
    settings.appPolicies.remove("npm");
    EXPECT_TRUE(settings.presetSeededApps.contains("npm"));
    EXPECT_FALSE(settings.wasSeededByPreset("npm"));
    EXPECT_FALSE(settings.wasSeededByPreset("Slack"));
}

TEST(TollwardSettingsTests, RederivingReplacesOnlyTheActiveRules) {
    TollwardSettings settings;
    settings.setRules({rule(45, true)});
    // Changing the plan size and usage profile does not change the rules until `rederiveRules` is
    // called.
    settings.setPlanGB(50);
    settings.setProfile(UsageProfile::light);
    settings.rederiveRules();
    const auto expected = RuleDerivation::defaultRules(50, UsageProfile::light);
    ASSERT_EQ(settings.rules().size(), expected.size());
    // Windows, thresholds and levels are compared one by one, because the rederived rules have new
    // ids.
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(settings.rules()[index].windowSeconds, expected[index].windowSeconds);
        EXPECT_EQ(settings.rules()[index].thresholdBytes, expected[index].thresholdBytes);
        EXPECT_EQ(settings.rules()[index].level, expected[index].level);
    }
}

TEST(TollwardSettingsTests, EqualityComparesEveryStoredField) {
    const TollwardSettings base;
    // Copies `base`, first checks that the copy is equal, then applies `change` and reports
    // whether the result now differs.
    auto differs = [&base](auto change) {
        TollwardSettings changed = base;
        EXPECT_EQ(changed, base);
        change(changed);
        return changed != base;
    };
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.migratedFromLegacyPlan = true; }));
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.updateLastCheckedAt = Date(0); }));
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.mutedAsksUntil["Slack"] = Date(5); }));
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.presetSeededApps.insert("git"); }));
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.lastProfileByInterface["en0"] = "X"; }));
    EXPECT_TRUE(differs([](TollwardSettings& s) { s.setBillingCycleStartDay(2); }));
    EXPECT_TRUE(
        differs([](TollwardSettings& s) { s.explainConsent = UpdateCheckConsent::denied; }));
}

}  // namespace
}  // namespace tollward

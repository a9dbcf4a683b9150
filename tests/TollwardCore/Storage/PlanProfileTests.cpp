/*
 * Checks how plan profiles are built, decoded from JSON, written back and chosen per network
 * interface. makeDefault and makeAdditional produce profiles whose rules come from RuleDerivation
 * unless rules are passed in. fromJson fills absent or null keys from the same defaults but
 * rejects wrongly typed values outright. A budget file name read from JSON is checked against
 * names the program reserves and, if refused, is rebuilt from the profile id.
 * ProfileAutoSwitch::decide combines the profile list, a per-interface memory of profile ids and
 * the active id.
 */
#include "TollwardCore/Storage/PlanProfile.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/ProfileAutoSwitch.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "tests/TollwardCore/Storage/RuleShapes.hpp"

namespace tollward {
namespace {

// Written upper-case so it matches the id after decoding, both in the id-based budget file name
// and in the lower-case id check.
constexpr const char* profileId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Dereferences the parse result, so every text passed here must be valid JSON; a nullopt result
// means fromJson itself refused the object.
std::optional<PlanProfile> decode(const char* text) {
    return PlanProfile::fromJson(*Json::parse(text));
}

using testing::shape;

TEST(PlanProfileTests, MadeProfilesAndTheirBudgetFiles) {
    const PlanProfile first = PlanProfile::makeDefault("My plan", 30, 1, UsageProfile::developer);
    EXPECT_TRUE(Uuid::isValid(first.id));
    // The default profile keeps the unsuffixed budget file name, while additional profiles get one
    // keyed by their id.
    EXPECT_EQ(first.budgetFile, "budget.json");
    // The pairs are window seconds and threshold bytes, the same values RuleDerivation derives for
    // a 30 GB plan on the developer profile.
    EXPECT_EQ(shape(first.rules),
              (std::vector<std::pair<double, std::uint64_t>>{{60, 48318382}, {3600, 375809638}}));
    const std::vector<TollwardRule> given = {{Uuid::generate(), 900, 5, ActionLevel::ask, false}};
    // Rules passed in are taken as they are, not replaced by derived ones.
    EXPECT_EQ(PlanProfile::makeDefault("Mine", 8, 40, UsageProfile::light, given).rules, given);
    // A start day of 40 is stored unchanged; makeDefault does not clamp it to a month.
    EXPECT_EQ(PlanProfile::makeDefault("Mine", 8, 40, UsageProfile::light).billingCycleStartDay,
              40);

    const PlanProfile added = PlanProfile::makeAdditional("New profile");
    const PlanProfile other = PlanProfile::makeAdditional("New profile");
    // The id is put into the file name, so distinct ids give distinct budget files.
    EXPECT_EQ(added.budgetFile, "budget-" + added.id + ".json");
    EXPECT_NE(added.id, other.id);
    EXPECT_NE(added.budgetFile, other.budgetFile);
    EXPECT_EQ(added.name, "New profile");
    // makeAdditional takes only a name; plan size, usage profile and rules match the default 30 GB
    // developer profile.
    EXPECT_EQ(added.planGB, 30);
    EXPECT_EQ(added.usageProfile, UsageProfile::developer);
    EXPECT_EQ(shape(added.rules), shape(first.rules));
}

TEST(PlanProfileTests, EmptyObjectDecodesToTheDefaultProfileWithNewIds) {
    const auto a = decode("{}");
    // Keys present with null count as missing, so b gets the same defaults as a.
    const auto b = decode(R"({"id": null, "rules": null, "budgetFile": null})");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "My plan");
    EXPECT_EQ(a->planGB, 30);
    EXPECT_EQ(a->billingCycleStartDay, 1);
    EXPECT_EQ(a->usageProfile, UsageProfile::developer);
    EXPECT_EQ(a->budgetFile, "budget.json");
    EXPECT_EQ(b->budgetFile, "budget.json");  // two profiles share one budget store
    EXPECT_EQ(shape(a->rules), shape(RuleDerivation::defaultRules(30, UsageProfile::developer)));
    EXPECT_TRUE(Uuid::isValid(a->id));
    EXPECT_NE(a->id, b->id);
    // Rule ids are generated anew on each decode as well, not fixed by the defaults.
    EXPECT_NE(a->rules[0].id, b->rules[0].id);
}

TEST(PlanProfileTests, MissingRulesAreDerivedFromTheDecodedPlan) {
    const auto profile =
        decode(R"({"planGB": 10, "usageProfile": "developer", "billingCycleStartDay": 31})");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->billingCycleStartDay, 31);
    // Rules are derived from the decoded planGB and usage profile, not the 30 GB default, so 10 GB
    // gives thresholds about a third of the 30 GB ones.
    EXPECT_EQ(shape(profile->rules),
              (std::vector<std::pair<double, std::uint64_t>>{{60, 16106127}, {3600, 125269879}}));
    // Out-of-range start days are kept as read, like 31 above.
    EXPECT_EQ(decode(R"({"billingCycleStartDay": -3})")->billingCycleStartDay, -3);
    // An explicit empty rule list stays empty; only an absent or null one is derived.
    EXPECT_EQ(decode(R"({"rules": []})")->rules.size(), 0u);
}

TEST(PlanProfileTests, RoundTripsAllSevenKeysInOrder) {
    PlanProfile profile{
        profileId,
        "Phone · 家",
        12.5,
        9,
        UsageProfile::heavy,
        {{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 300, 77, ActionLevel::enforce, true}},
        "budget-x.json"};
    const std::string text = Json::dump(profile.toJson());
    // Keys come out in a fixed order, windowSeconds is written as a double even when whole, and
    // the non-ASCII name is written without escapes.
    EXPECT_EQ(text, std::string(R"({"id":")") + profileId +
                        R"(","name":"Phone · 家","planGB":12.5,"billingCycleStartDay":9,)"
                        R"("usageProfile":"heavy","rules":[{"id":"E621E1F8-C36C-495A-93FC-)"
                        R"(0C247A3E6E5F","windowSeconds":300.0,"thresholdBytes":77,)"
                        R"("level":"enforce","enabled":true}],"budgetFile":"budget-x.json"})");
    // Decoding the dumped text gives back a profile equal to the original, so no field is lost or
    // changed on the way.
    EXPECT_EQ(PlanProfile::fromJson(*Json::parse(text)), profile);
    // Ids are kept upper-case whatever case they were written in.
    EXPECT_EQ(decode(R"({"id": "6f9619ff-8b86-d011-b42d-00c04fc964ff"})")->id, profileId);
}

TEST(PlanProfileTests, WrongTypesAndUnknownValuesRejectTheProfile) {
    // One bad key rejects the whole profile instead of falling back to its default as a missing
    // key would; usageProfile values are case-sensitive, the start day must be integral, and the
    // rule here lacks enabled, which sinks the whole profile rather than just that rule.
    const char* rejected[] = {
        R"({"id": "not-a-uuid"})",
        R"({"id": 7})",
        R"({"name": false})",
        R"({"planGB": "30"})",
        R"({"billingCycleStartDay": 1.5})",
        R"({"usageProfile": "Developer"})",
        R"({"rules": {}})",
        R"({"rules": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "windowSeconds": 60,
                       "thresholdBytes": 5, "level": "notify"}]})",
        R"({"budgetFile": 3})",
        "[]",
    };
    for (const char* text : rejected) {
        EXPECT_EQ(decode(text), std::nullopt) << text;
    }
}

TEST(PlanProfileTests, BudgetFileStaysAPlainNameThatNoOtherFileOfTheProgramUses) {
    struct Case {
        const char* stored;
        std::string expected;
    };
    // The fallback name is built from the decoded id, in the same form makeAdditional uses.
    const std::string own = std::string("budget-") + profileId + ".json";
    // Only a plain name outside the program's own files is kept; paths, empty and dot names, and
    // the program's files with their derived variants all fall back to the id-based name.
    const Case cases[] = {
        {"budget-mine.json", "budget-mine.json"},
        {"../../.ssh/authorized_keys", own},
        {"/etc/passwd", own},
        {"", own},
        {".", own},
        {"..", own},
        {"settings.json", own},
        {"ledger.json", own},
        // The program's own runtime files.
        {"settings.json.rejected", own},
        {"budget.json.rejected", own},
        {"ledger.json.tmp", own},
        {"ledger.json.0123456789abcdef.tmp", own},
        {"Tollward.lock", own},
    };
    for (const auto& c : cases) {
        // Only id and budgetFile are given, so every other field takes its default and only the
        // file name varies.
        Json::Value value = {{"id", profileId}, {"budgetFile", c.stored}};
        EXPECT_EQ(PlanProfile::fromJson(value)->budgetFile, c.expected) << c.stored;
    }
}

TEST(PlanProfileTests, RememberedProfileIsActivatedOnlyOnAMeteredRoute) {
    const PlanProfile home = PlanProfile::makeDefault("Home", 30, 1, UsageProfile::developer);
    const PlanProfile phone = PlanProfile::makeAdditional("Phone");
    const std::vector<PlanProfile> profiles = {home, phone};
    // en7 points at an id that no profile in the list has.
    const std::map<std::string, std::string> memory = {
        {"en5", phone.id}, {"en0", home.id}, {"en7", "00000000-0000-4000-8000-000000000000"}};
    struct Case {
        const char* interface;
        bool metered;
        std::map<std::string, std::string> memory;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"en5", true, memory, phone.id},     {"en5", false, memory, std::nullopt},  // not metered
        {"en0", true, memory, std::nullopt},  // already active
        {"en7", true, memory, std::nullopt},  // remembered profile was deleted
        {"en9", true, memory, std::nullopt},  // nothing remembered
        {"en5", true, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // decide returns an id only for a metered interface whose remembered profile exists in the
        // list and is not already the active one, which is home here.
        EXPECT_EQ(ProfileAutoSwitch::decide(c.interface, c.metered, c.memory, home.id, profiles),
                  c.expected)
            << c.interface << " " << c.metered;
    }
}

}  // namespace
}  // namespace tollward

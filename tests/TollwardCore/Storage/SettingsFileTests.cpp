/*
 * Checks how settings become a JSON file and come back, using `SettingsFile::encode`, `parse`,
 * `decode`, `load` and `save`. `everyFieldSet` builds a value that differs from the default in
 * every field, and `roundTrip` passes it through the encoded text and back. Most tests feed
 * `parse` short JSON strings and check what comes out. They cover four kinds of input: text that
 * is read fully, text that is migrated from the single-plan form (no `profiles` key), text that is
 * repaired (stale ids, extra protected names) and text that is rejected whole. The last two tests
 * go through a temporary state directory, including the `.rejected` copy of a file that could not
 * be read.
 */
#include "TollwardCore/Storage/SettingsFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/DevToolPresets.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "tests/TollwardCore/Storage/RuleShapes.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

// A rule holding id, window, level and enabled but no `thresholdBytes`. It is placed both inside a
// profile and in the top-level `rules`, to show that one bad rule rejects the whole file.
constexpr const char* ruleWithoutThreshold =
    R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","windowSeconds":60,"level":"ask","enabled":true})";

// Opened in binary mode so the text compares byte for byte with what `writeFile` wrote. The whole
// buffer is streamed into the string.
std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before any following read.
    std::ofstream(path, std::ios::binary) << text;
}

using testing::shape;

// A value in which every field differs from its default.
TollwardSettings everyFieldSet() {
    TollwardSettings settings;
    // At this point the active profile is still the default first one, so this rule lands in
    // `profiles[0]`, not in `travel`.
    settings.setRules({TollwardRule{Uuid::generate(), 90, 123, ActionLevel::enforce, false}});
    PlanProfile travel = PlanProfile::makeAdditional("Travel «eSIM»");
    travel.planGB = 7.5;
    // Day 0 differs from the default of 1; the test below expects it to be written unchanged, not
    // clamped.
    travel.billingCycleStartDay = 0;
    travel.usageProfile = UsageProfile::light;
    settings.profiles.push_back(travel);
    // Making `travel` active means the top-level plan keys are mirrored from it, not from the
    // first profile.
    settings.activeProfileID = travel.id;
    // `profiles[0]` is the plan the default constructor made.
    settings.lastProfileByInterface = {{"en0", settings.profiles[0].id}, {"en5", travel.id}};
    settings.sampleInterval = 2.5;
    settings.direction = CountDirection::outgoing;
    settings.meteredOnly = false;
    settings.notify = false;
    settings.enforcementAction = EnforcementAction::kill;
    settings.snoozeMinutes = 0.5;
    settings.addDevToolPresets();
    settings.setPolicy(AppPolicy::never, "Dropbox");
    // A fractional and a negative `Date` check that both kinds of time value survive the round
    // trip.
    settings.mutedAsksUntil = {{"Slack", Date(800000000.25)}, {"zoom.us", Date(-5)}};
    settings.protectedExtra = {"Dropbox"};
    settings.onboarded = true;
    settings.tetherHintDismissed = true;
    settings.updateCheckConsent = UpdateCheckConsent::granted;
    // The fraction .125 is exact in binary, so the test can compare the written number with `==`.
    settings.updateLastCheckedAt = Date(787654321.125);
    settings.explainConsent = UpdateCheckConsent::denied;
    return settings;
}

std::optional<TollwardSettings> roundTrip(const TollwardSettings& settings) {
    // Encodes, dumps to text and parses again. A rejected text yields `nullopt`, which never
    // compares equal to a settings value.
    return SettingsFile::parse(Json::dump(SettingsFile::encode(settings)));
}

// Fixes the order of the top-level keys as well as their presence, so a reordering in `encode`
// fails here.
TEST(SettingsFileTests, EveryFieldIsWrittenInOrderAndReadBackEqual) {
    const TollwardSettings settings = everyFieldSet();
    const Json::Ordered document = SettingsFile::encode(settings);

    std::vector<std::string> keys;
    // `Json::Ordered` yields its items in insertion order, which is the order `encode` wrote them.
    for (const auto& [key, value] : document.items()) {
        keys.push_back(key);
    }
    const std::vector<std::string> expected = {"profiles",
                                               "activeProfileID",
                                               "lastProfileByInterface",
                                               "planGB",
                                               "billingCycleStartDay",
                                               "profile",
                                               "rules",
                                               "sampleInterval",
                                               "direction",
                                               "meteredOnly",
                                               "notify",
                                               "enforcementAction",
                                               "snoozeMinutes",
                                               "appPolicies",
                                               "protectedExtra",
                                               "onboarded",
                                               "tetherHintDismissed",
                                               "updateCheckConsent",
                                               "updateLastCheckedAt",
                                               "explainConsent",
                                               "mutedAsksUntil",
                                               "presetSeededApps"};
    EXPECT_EQ(keys, expected);

    // The top-level plan keys mirror the active profile for readers of the single-plan form.
    EXPECT_EQ(document["planGB"], 7.5);
    EXPECT_EQ(document["billingCycleStartDay"], 0);
    EXPECT_EQ(document["profile"], "light");
    // These are `travel`'s rules, not the 123-byte rule set earlier: that rule went to
    // `profiles[0]`, because `travel` was not yet active.
    EXPECT_EQ(document["rules"], Json::Ordered(settings.profiles[1].toJson()["rules"]));
    EXPECT_EQ(document["updateLastCheckedAt"], 787654321.125);

    // Equality over the whole value means that every field, including the fractional and negative
    // dates, must survive.
    EXPECT_EQ(roundTrip(settings), settings);
}

TEST(SettingsFileTests, AValueWithoutLastCheckOmitsTheKeyAndReadsBackAbsent) {
    TollwardSettings settings;
    settings.onboarded = true;
    const Json::Ordered document = SettingsFile::encode(settings);
    // An empty `updateLastCheckedAt` leaves the key out instead of writing null, and reading the
    // file back gives an empty value again.
    EXPECT_FALSE(document.contains("updateLastCheckedAt"));
    const auto read = roundTrip(settings);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->updateLastCheckedAt.has_value());
    EXPECT_EQ(*read, settings);
}

TEST(SettingsFileTests, TheEmptyObjectIsASinglePlanFileWithEveryDefault) {
    // With no `profiles` key, even an empty object counts as the single-plan form. It is migrated
    // into one default plan and flagged as migrated.
    const auto read = SettingsFile::parse("{}");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->profiles.size(), 1u);
    const PlanProfile& plan = read->profiles[0];
    EXPECT_EQ(plan.name, "My plan");
    EXPECT_EQ(plan.planGB, 30.0);
    EXPECT_EQ(plan.billingCycleStartDay, 1);
    EXPECT_EQ(plan.usageProfile, UsageProfile::developer);
    EXPECT_EQ(plan.budgetFile, "budget.json");
    // `shape` compares only windows and thresholds, because each derivation makes new rule ids.
    EXPECT_EQ(shape(plan.rules), shape(RuleDerivation::defaultRules(30, UsageProfile::developer)));
    EXPECT_TRUE(read->migratedFromLegacyPlan);

    TollwardSettings expected;
    // Profiles are copied from the result because their ids are new on each read; every other
    // field must then match a default value.
    expected.profiles = read->profiles;
    expected.activeProfileID = plan.id;
    expected.migratedFromLegacyPlan = true;
    EXPECT_EQ(*read, expected);
}

TEST(SettingsFileTests, ASinglePlanFileMigratesIntoOneProfile) {
    const auto read = SettingsFile::parse(
        readText(std::string(TOLLWARD_TEST_FIXTURES) + "/settings/single-plan.json"));
    ASSERT_TRUE(read.has_value());

    ASSERT_EQ(read->profiles.size(), 1u);
    const PlanProfile& plan = read->profiles[0];
    EXPECT_EQ(read->activeProfileID, plan.id);
    // A legacy file has no plan id, so migration must create one, and it has to be a valid UUID.
    EXPECT_TRUE(Uuid::isValid(plan.id));
    EXPECT_EQ(plan.name, "My plan");
    EXPECT_EQ(plan.planGB, 20.0);
    EXPECT_EQ(plan.billingCycleStartDay, 15);
    EXPECT_EQ(plan.usageProfile, UsageProfile::heavy);
    EXPECT_EQ(plan.budgetFile, "budget.json");
    ASSERT_EQ(plan.rules.size(), 2u);
    // Rules from the file keep their own ids and values, in contrast to the derived rules seen in
    // the `{}` case.
    EXPECT_EQ(plan.rules[0], (TollwardRule{"1B4E28BA-2FA1-41D2-883F-0016D3CCA427", 300, 200000000,
                                           ActionLevel::ask, true}));
    EXPECT_EQ(plan.rules[1].level, ActionLevel::enforce);
    EXPECT_TRUE(read->migratedFromLegacyPlan);
    // The interface memory and active id of this form are not read, not even for their types.
    EXPECT_TRUE(read->lastProfileByInterface.empty());

    // The general settings outside the plan are read from the legacy file in the same way as from
    // the profiles form.
    EXPECT_EQ(read->sampleInterval, 10.0);
    EXPECT_EQ(read->direction, CountDirection::incoming);
    EXPECT_FALSE(read->meteredOnly);
    EXPECT_EQ(read->enforcementAction, EnforcementAction::terminate);
    EXPECT_EQ(read->snoozeMinutes, 30.0);
    EXPECT_TRUE(read->onboarded);
    EXPECT_EQ(read->updateCheckConsent, UpdateCheckConsent::granted);
    EXPECT_EQ(read->updateLastCheckedAt, Date(787654321.5));
    // Every preset on always: counted as seeded.
    EXPECT_EQ(read->presetSeededApps.size(), DevToolPresets::names.size());
    // Extra protected names keep an entry of their own and otherwise become never.
    EXPECT_EQ(read->appPolicies.policy("Dropbox"), AppPolicy::always);
    EXPECT_EQ(read->appPolicies.policy("Backup Agent"), AppPolicy::never);
    // The list of extra protected names keeps the order it has in the file.
    EXPECT_EQ(read->protectedExtra, (std::vector<std::string>{"Dropbox", "Backup Agent"}));

    // Written again, it is in the profiles form and reads back unmigrated.
    TollwardSettings migrated = *read;
    // Once written again the file is in the profiles form, so reading it sets the migration flag
    // to false. The flag is cleared here first so the two values can be equal.
    migrated.migratedFromLegacyPlan = false;
    EXPECT_EQ(roundTrip(migrated), migrated);
}

TEST(SettingsFileTests, SinglePlanRulesAreDerivedFromThePlanRead) {
    struct Case {
        const char* text;
        double planGB;
        UsageProfile profile;
    };
    // A missing, empty or null `profiles` all select the single-plan form. The last case has no
    // `planGB`, so the default of 30 is used along with the heavy profile.
    const Case cases[] = {
        {R"({"planGB":50})", 50, UsageProfile::developer},
        {R"({"profiles":[],"planGB":20})", 20, UsageProfile::developer},
        {R"({"profiles":null,"planGB":12.5,"profile":"light"})", 12.5, UsageProfile::light},
        {R"({"profile":"heavy","billingCycleStartDay":-3})", 30, UsageProfile::heavy},
    };
    for (const Case& c : cases) {
        const auto read = SettingsFile::parse(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        ASSERT_EQ(read->profiles.size(), 1u) << c.text;
        EXPECT_TRUE(read->migratedFromLegacyPlan) << c.text;
        EXPECT_EQ(read->planGB(), c.planGB) << c.text;
        EXPECT_EQ(read->profile(), c.profile) << c.text;
        // With no `rules` key, the rules are derived from the plan size and usage profile that
        // were read.
        EXPECT_EQ(shape(read->rules()), shape(RuleDerivation::defaultRules(c.planGB, c.profile)))
            << c.text;
    }
    // A negative start day is kept exactly as written.
    EXPECT_EQ(SettingsFile::parse(R"({"billingCycleStartDay":-3})").value().billingCycleStartDay(),
              -3);
    // An explicit empty `rules` array stays empty instead of being replaced by derived rules.
    EXPECT_TRUE(SettingsFile::parse(R"({"rules":[]})").value().rules().empty());
}

TEST(SettingsFileTests, TheProfilesFormIgnoresTheTopLevelPlanKeys) {
    // Once `profiles` holds an entry, the top-level plan keys are not read at all, so even wrongly
    // typed values there do not reject the file.
    const auto read = SettingsFile::parse(
        R"({"profiles":[{"planGB":8}],"planGB":"30","billingCycleStartDay":"x","profile":"medium",
            "rules":[{"windowSeconds":1}]})");
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->migratedFromLegacyPlan);
    EXPECT_EQ(read->planGB(), 8.0);
    // The file has no `activeProfileID`, so the first profile becomes active.
    EXPECT_EQ(read->activeProfileID, read->profiles[0].id);
    // The same keys are read, and rejected, when there are no profiles.
    EXPECT_FALSE(SettingsFile::parse(R"({"planGB":"30"})").has_value());
}

TEST(SettingsFileTests, AWrongTypeOrUnknownValueRejectsTheWholeFile) {
    const std::string badRule = ruleWithoutThreshold;
    // The cases cover text that is not an object, broken JSON, an unknown enum value, an id that
    // is not a UUID, an id or interface map of the wrong kind, and each scalar key given a value
    // of the wrong type. Each of these rejects the entire file.
    const std::string cases[] = {
        "[]",
        "\"settings\"",
        "{",
        R"({"profiles":{}})",
        R"({"profiles":[{"usageProfile":"medium"}]})",
        R"({"profiles":[{"rules":[)" + badRule + "]}]}",
        R"({"profiles":[{"id":"plan-1"}]})",
        R"({"profiles":[{}],"activeProfileID":"plan-1"})",
        R"({"profiles":[{}],"activeProfileID":7})",
        R"({"profiles":[{}],"lastProfileByInterface":{"en0":"plan-1"}})",
        R"({"profiles":[{}],"lastProfileByInterface":["en0"]})",
        R"({"planGB":true})",
        R"({"billingCycleStartDay":1.5})",
        R"({"profile":"medium"})",
        R"({"rules":{}})",
        R"({"rules":[)" + badRule + "]}",
        R"({"sampleInterval":"5"})",
        R"({"direction":"up"})",
        R"({"meteredOnly":1})",
        R"({"notify":"true"})",
        R"({"enforcementAction":"pause"})",
        R"({"snoozeMinutes":false})",
        R"({"protectedExtra":"Dropbox"})",
        R"({"protectedExtra":[1]})",
        R"({"onboarded":0})",
        R"({"tetherHintDismissed":"no"})",
        R"({"updateCheckConsent":"yes"})",
        R"({"updateLastCheckedAt":"today"})",
        R"({"explainConsent":true})",
        R"({"mutedAsksUntil":[]})",
        R"({"mutedAsksUntil":{"Slack":"tonight"}})",
        R"({"presetSeededApps":{}})",
        R"({"presetSeededApps":["git",1]})",
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(SettingsFile::parse(text).has_value()) << text;
    }
}

TEST(SettingsFileTests, ABadPolicyValueCostsOnlyItsOwnEntry) {
    // `appPolicies` is read leniently: an unknown value, the value "global" and a non-string value
    // each drop only their own entry. The rest of the file, including `enforcementAction`, is
    // still read.
    const auto read = SettingsFile::parse(
        R"({"appPolicies":{"Slack":"always","Zoom":"sometimes","Mail":"global","git":5,
            "Backup":"never"},"enforcementAction":"warn"})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->appPolicies.entries(),
              (std::map<std::string, AppPolicy>{{"Backup", AppPolicy::never},
                                                {"Slack", AppPolicy::always}}));
    EXPECT_EQ(read->enforcementAction, EnforcementAction::warn);

    // An `appPolicies` that is an array instead of an object leaves the policies empty, but the
    // file is still accepted.
    const auto array = SettingsFile::parse(R"({"appPolicies":["Slack"],"notify":false})");
    ASSERT_TRUE(array.has_value());
    EXPECT_TRUE(array->appPolicies.isEmpty());
    EXPECT_FALSE(array->notify);
}

TEST(SettingsFileTests, StaleReferencesAreRepaired) {
    const std::string first = "11111111-1111-4111-8111-111111111111";
    const std::string second = "22222222-2222-4222-8222-222222222222";
    const std::string deleted = "33333333-3333-4333-8333-333333333333";
    // The active id and the `en0` entry name a profile that no longer exists. Reading moves the
    // active id to the first profile and drops `en0`, while `en5`, which names a profile that
    // exists, stays.
    const auto read =
        SettingsFile::parse(R"({"profiles":[{"id":")" + first + R"("},{"id":")" + second + R"("}],
            "activeProfileID":")" +
                            deleted + R"(",
            "lastProfileByInterface":{"en0":")" +
                            deleted + R"(","en5":")" + second + R"("}})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->activeProfileID, first);
    EXPECT_EQ(read->lastProfileByInterface, (std::map<std::string, std::string>{{"en5", second}}));

    // Ids are matched whatever their case.
    const auto lower = SettingsFile::parse(
        R"({"profiles":[{"id":"ABCDEF12-1111-4111-8111-111111111111"}],
            "activeProfileID":"abcdef12-1111-4111-8111-111111111111"})");
    ASSERT_TRUE(lower.has_value());
    // The stored active id takes the profile's own spelling, not the lower-case form written in
    // the file.
    EXPECT_EQ(lower->activeProfileID, "ABCDEF12-1111-4111-8111-111111111111");
}

TEST(SettingsFileTests, PresetSeedingIsInferredOnlyWhenEveryPresetIsAlways) {
    // Builds a policy object in which every preset is set to "always". It then changes one entry
    // to "never" or removes one, depending on `change`.
    auto policies = [](const char* change) {
        Json::Value object = Json::Value::object();
        for (const auto name : DevToolPresets::names) {
            object[std::string(name)] = "always";
        }
        if (std::string(change) == "never") {
            object["pod"] = "never";
        } else if (std::string(change) == "missing") {
            object.erase("go");
        }
        return object;
    };
    struct Case {
        const char* change;
        bool withRecord;
        std::size_t seeded;
    };
    // Without a `presetSeededApps` record, seeding is inferred only when all presets are "always".
    // When a record is present it is used as written: the duplicate "npm" collapses to a single
    // entry.
    const Case cases[] = {
        {"", false, DevToolPresets::names.size()},
        {"never", false, 0},
        {"missing", false, 0},
        {"", true, 1},
    };
    for (const Case& c : cases) {
        Json::Value document = {{"appPolicies", policies(c.change)}};
        if (c.withRecord) {
            document["presetSeededApps"] = {"npm", "npm"};
        }
        // `decode` takes an already parsed JSON value, so these cases skip text parsing.
        const auto read = SettingsFile::decode(document);
        ASSERT_TRUE(read.has_value()) << c.change;
        EXPECT_EQ(read->presetSeededApps.size(), c.seeded) << c.change << c.withRecord;
    }
}

TEST(SettingsFileTests, ExtraProtectedNamesBecomeNeverAtEveryReading) {
    auto read = SettingsFile::parse(
        R"({"protectedExtra":["Dropbox","Backup Agent"],"appPolicies":{"Backup Agent":"always"}})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->appPolicies.policy("Dropbox"), AppPolicy::never);
    EXPECT_EQ(read->appPolicies.policy("Backup Agent"), AppPolicy::always);

    // Back to the global rules: gone until the next reading puts never back.
    read->setPolicy(AppPolicy::global, "Dropbox");
    EXPECT_EQ(read->appPolicies.policy("Dropbox"), AppPolicy::global);
    const auto reread = roundTrip(*read);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->appPolicies.policy("Dropbox"), AppPolicy::never);
    // The list of extra names is written out, which is why the next reading can restore never for
    // them.
    EXPECT_EQ(reread->protectedExtra, read->protectedExtra);
}

TEST(SettingsFileTests, IdsThatAreNotUuidsAreNotWrittenIntoAFileThatWouldBeRejected) {
    TollwardSettings settings;
    const std::string activeID = settings.activeProfileID;
    // Neither an empty active id nor the interface value "unknown" is a UUID. A file that
    // contained them would be rejected, so `encode` must not write them in that form.
    settings.activeProfileID = "";
    settings.lastProfileByInterface = {{"en0", "unknown"}, {"en5", activeID}};
    const auto read = roundTrip(settings);
    ASSERT_TRUE(read.has_value());
    // Reading back falls back to the only profile's id, and the `unknown` interface entry is gone.
    EXPECT_EQ(read->activeProfileID, activeID);
    EXPECT_EQ(read->lastProfileByInterface,
              (std::map<std::string, std::string>{{"en5", activeID}}));
}

TEST(SettingsFileTests, SavesAndLoadsThroughTheStateDirectory) {
    const testing::TemporaryDirectory directory;
    // An empty directory has no settings file, so `load` gives `nullopt`.
    EXPECT_FALSE(SettingsFile::load(directory.path()).has_value());

    const TollwardSettings settings = everyFieldSet();
    SettingsFile::save(settings, directory.path());
    EXPECT_EQ(SettingsFile::load(directory.path()), settings);
    // A successful load leaves no `.rejected` copy behind.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "settings.json.rejected"));
}

TEST(SettingsFileTests, ARejectedFileSurvivesTheNextSave) {
    const testing::TemporaryDirectory directory;
    const auto path = directory.path() / "settings.json";
    // Fails on `onboarded`, which is not a boolean.
    const std::string rejected = R"({"onboarded":"yes","profiles":[{"name":"Phone"}]})";
    writeFile(path, rejected);

    EXPECT_FALSE(SettingsFile::load(directory.path()).has_value());
    SettingsFile::save(TollwardSettings(), directory.path());

    // After the failed load and a save, the `.rejected` copy holds the unreadable text byte for
    // byte, while `settings.json` now holds the saved defaults.
    EXPECT_EQ(readText(directory.path() / "settings.json.rejected"), rejected);
    const auto saved = SettingsFile::load(directory.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(saved->onboarded);
}

}  // namespace
}  // namespace tollward

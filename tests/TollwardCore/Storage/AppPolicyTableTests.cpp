/*
 * Tests AppPolicyTable, a map from app name to AppPolicy in which global is the default. Global is
 * answered for any unlisted name and is never stored, so setting an app to global removes its
 * entry. Listing apps by policy sorts names by Unicode scalar value rather than by locale.
 * Dev-tool presets add only names not already present. JSON reading keeps each entry whose value
 * is a known policy other than global and drops the rest, and writing gives a plain object that
 * reads back to an equal table.
 */
#include "TollwardCore/Storage/AppPolicyTable.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TollwardCore/Storage/DevToolPresets.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;

TEST(AppPolicyTableTests, PolicyLabelsAndRawValues) {
    struct Case {
        AppPolicy policy;
        const char* raw;
        const char* label;
        const char* shortLabel;
    };
    const Case cases[] = {
        {AppPolicy::never, "never", "Never limit", "Never"},
        {AppPolicy::global, "global", "Use global rules", "Global"},
        {AppPolicy::always, "always", "Always block on hotspot", "Block"},
    };
    // The cases are in the same order as allAppPolicies, so index i checks both the list and the
    // text forms.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allAppPolicies[i], cases[i].policy);
        EXPECT_EQ(rawValue(cases[i].policy), cases[i].raw);
        EXPECT_EQ(label(cases[i].policy), cases[i].label);
        EXPECT_EQ(shortLabel(cases[i].policy), cases[i].shortLabel);
        EXPECT_EQ(appPolicyFromRawValue(cases[i].raw), cases[i].policy);
    }
    // Raw parsing matches case exactly.
    EXPECT_FALSE(appPolicyFromRawValue("Always").has_value());
}

TEST(AppPolicyTableTests, GlobalIsNeverStored) {
    AppPolicyTable table(
        {{"a", AppPolicy::never}, {"b", AppPolicy::global}, {"c", AppPolicy::always}});
    // The constructor drops "b" because global is the unstored default.
    EXPECT_EQ(table.entries(), (std::map<std::string, AppPolicy>{{"a", AppPolicy::never},
                                                                 {"c", AppPolicy::always}}));
    EXPECT_EQ(table.policy("b"), AppPolicy::global);
    EXPECT_EQ(AppPolicyTable().policy("git"), AppPolicy::global);

    table.set(AppPolicy::always, "a");
    EXPECT_EQ(table.policy("a"), AppPolicy::always);
    table.set(AppPolicy::global, "a");
    EXPECT_FALSE(table.entries().contains("a"));
    const AppPolicyTable before = table;
    // Setting global for an unlisted app and removing a name that is not there both leave the
    // table equal to its copy.
    table.set(AppPolicy::global, "git");
    table.remove("nothing");
    EXPECT_EQ(table, before);
    table.remove("c");
    EXPECT_TRUE(table.isEmpty());
}

TEST(AppPolicyTableTests, AppsAreSortedByScalarValuesNotLocale) {
    AppPolicyTable table({{"brew", AppPolicy::always},
                          {"Docker Desktop", AppPolicy::always},
                          {"Docker", AppPolicy::always},
                          {"git", AppPolicy::never}});
    // Upper-case 'D' sorts before lower-case 'b' by scalar value. "Docker" is a prefix of "Docker
    // Desktop", so it comes first.
    EXPECT_THAT(table.apps(AppPolicy::always), ElementsAre("Docker", "Docker Desktop", "brew"));
    EXPECT_THAT(table.apps(AppPolicy::never), ElementsAre("git"));
    EXPECT_TRUE(table.apps(AppPolicy::global).empty());

    // A decomposed "é" (e + U+0301) sorts as its composed form U+00E9, after "f".
    AppPolicyTable accents({{"e\xCC\x81t\xC3\xA9", AppPolicy::always}, {"fax", AppPolicy::always}});
    EXPECT_THAT(accents.apps(AppPolicy::always), ElementsAre("fax", "e\xCC\x81t\xC3\xA9"));
}

TEST(AppPolicyTableTests, DevToolPresetsKeepExistingEntries) {
    AppPolicyTable table({{"git", AppPolicy::never}});
    // The return value lists only the names newly inserted, in preset order; "git" is skipped and
    // keeps its never policy.
    const auto added = table.addDevToolPresets();
    ASSERT_EQ(added.size(), 12u);
    std::vector<std::string> expected;
    for (const auto name : DevToolPresets::names) {
        if (name != "git") {
            expected.emplace_back(name);
            EXPECT_EQ(table.policy(std::string(name)), AppPolicy::always);
        }
    }
    EXPECT_EQ(added, expected);
    EXPECT_EQ(table.policy("git"), AppPolicy::never);
    // A second call finds every preset already present and adds nothing.
    EXPECT_TRUE(table.addDevToolPresets().empty());
}

TEST(AppPolicyTableTests, ReadingDropsOnlyTheEntriesThatAreNotPolicies) {
    struct Case {
        const char* json;
        std::map<std::string, AppPolicy> expected;
    };
    const Case cases[] = {
        {R"({"git":"never","Docker":"always"})",
         {{"git", AppPolicy::never}, {"Docker", AppPolicy::always}}},
        // One misspelt value must not lose the user's other policies.
        {R"({"Docker":"always","git":"nevr","npm":7,"go":null})", {{"Docker", AppPolicy::always}}},
        {R"({"a":"global","b":"never"})", {{"b", AppPolicy::never}}},
        {R"({"":"never"})", {{"", AppPolicy::never}}},
        {R"(["never"])", {}},
        {R"(3)", {}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppPolicyTable::fromJson(*Json::parse(c.json)).entries(), c.expected) << c.json;
    }
}

TEST(AppPolicyTableTests, WritesAPlainObject) {
    EXPECT_EQ(Json::dump(AppPolicyTable().toJson()), "{}");
    const AppPolicyTable table({{"git", AppPolicy::never}, {"Docker", AppPolicy::always}});
    // Dumping and parsing again checks the written text itself, not just the in-memory value.
    const auto written = *Json::parse(Json::dump(table.toJson()));
    EXPECT_EQ(written, Json::Value::parse(R"({"git":"never","Docker":"always"})"));
    EXPECT_EQ(AppPolicyTable::fromJson(written), table);
}

}  // namespace
}  // namespace tollward

/*
 * Tests ExplanationStore's lookup rules against the built-in pack and small hand-made maps. An
 * exact key wins; otherwise the name is lower-cased with full Unicode mappings and looked up among
 * folded forms. A folded form shared by two or more keys is dropped, so those keys are reached
 * only by their exact spelling. Names with extra spaces, suffixes, paths or missing words find
 * nothing.
 */
#include "TollwardCore/Catalog/ExplanationStore.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Catalog/KnowledgePack.hpp"

namespace tollward {
namespace {

AppExplanation described(const std::string& what) {
    AppExplanation entry;
    entry.whatItIs = what;
    return entry;
}

std::string whatItIs(const std::optional<AppExplanation>& entry) {
    return entry ? entry->whatItIs : "(nothing)";
}

TEST(ExplanationStoreTests, BuiltInCatalogFindsExactNamesFirstThenAnyCase) {
    const ExplanationStore store(KnowledgePack::entries());
    // exact() holds one entry per pack key.
    EXPECT_EQ(store.exact().size(), 149u);
    // 148 distinct lower-case forms, less the one that "claude" and "Claude" share.
    EXPECT_EQ(store.caseFolded().size(), 147u);
    // The shared folded form is left out altogether, so neither of the two keys can be reached by
    // a different case.
    EXPECT_FALSE(store.caseFolded().contains("claude"));

    const auto& pack = KnowledgePack::entries();
    EXPECT_EQ(store.explanation("claude"), pack.at("claude"));
    EXPECT_EQ(store.explanation("Claude"), pack.at("Claude"));
    EXPECT_EQ(store.explanation("Google Chrome"), pack.at("Google Chrome"));
    // A name that differs from a key only in case is found through the folded map.
    EXPECT_EQ(store.explanation("docker desktop"), pack.at("Docker Desktop"));
    EXPECT_EQ(store.explanation("DOCKER DESKTOP"), pack.at("Docker Desktop"));
    EXPECT_EQ(store.explanation("docker"), pack.at("Docker"));
    EXPECT_EQ(store.explanation("MDNSRESPONDER"), pack.at("mDNSResponder"));

    // Other spellings of the shared key, padded or suffixed names, a path and partial names all
    // find nothing.
    for (const char* name : {"CLAUDE", "cLaude", "ClAuDe", "Google Chrome ", " Google Chrome",
                             "Google Chrome.app", "/usr/bin/git", "Google", "", "Chrome"}) {
        EXPECT_FALSE(store.explanation(name).has_value()) << '"' << name << '"';
    }
}

TEST(ExplanationStoreTests, KeysSharingACaseFreeFormAreFoundOnlyExactly) {
    const ExplanationStore store({{"Foo", described("title")},
                                  {"FOO", described("upper")},
                                  {"foo", described("lower")},
                                  {"Bar", described("bar")}});
    EXPECT_EQ(whatItIs(store.explanation("Foo")), "title");
    EXPECT_EQ(whatItIs(store.explanation("FOO")), "upper");
    EXPECT_EQ(whatItIs(store.explanation("foo")), "lower");
    EXPECT_EQ(whatItIs(store.explanation("fOO")), "(nothing)");
    EXPECT_EQ(whatItIs(store.explanation("bAR")), "bar");
    // Only the folded form of "Bar" remains; the three keys that fold to "foo" drop that form.
    EXPECT_EQ(store.caseFolded().size(), 1u);
}

TEST(ExplanationStoreTests, NonAsciiNamesUseTheFullLocaleIndependentLowerCaseMapping) {
    const ExplanationStore store({{"Écran Partagé", described("screen")},
                                  {"İzmir Maps", described("dotted")},
                                  {"\u039f\u0394\u039f\u03a3", described("greek")}});
    // The query is folded the same way as the keys, so upper- and lower-case accented forms both
    // reach the entry.
    EXPECT_EQ(whatItIs(store.explanation("ÉCRAN PARTAGÉ")), "screen");
    EXPECT_EQ(whatItIs(store.explanation("écran partagé")), "screen");
    // Capital I with dot lower-cases to i followed by a combining dot, not to a plain i.
    EXPECT_EQ(whatItIs(store.explanation("i\u0307zmir maps")), "dotted");
    EXPECT_EQ(whatItIs(store.explanation("izmir maps")), "(nothing)");
    // A final capital sigma lower-cases to the final form of the letter.
    EXPECT_EQ(whatItIs(store.explanation("\u03bf\u03b4\u03bf\u03c2")), "greek");
    EXPECT_EQ(whatItIs(store.explanation("\u03bf\u03b4\u03bf\u03c3")), "(nothing)");
}

TEST(ExplanationStoreTests, EmptyPackFindsNothing) {
    // With an empty map nothing is found, not even the empty name.
    const ExplanationStore store({});
    for (const char* name : {"", "claude", "Safari"}) {
        EXPECT_FALSE(store.explanation(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace tollward

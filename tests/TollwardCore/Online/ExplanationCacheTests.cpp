/*
 * Checks ExplanationCache, which maps an exact app name to an explanation and its fetch time. When
 * a store pushes it past capacity, it drops the entries with the earliest fetch times. The cache
 * saves to and loads from explanations.json in a directory. Entries are read strictly, while each
 * explanation inside is read leniently. A missing or rejected file loads as an empty cache, and a
 * rejected one leaves explanations.json.rejected behind. ExplainPolicy::shouldFetch is checked at
 * the end.
 */
#include "TollwardCore/Online/ExplanationCache.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TollwardCore/Online/ExplainPolicy.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

// Marks the answer cloud-generated, as the network fetcher does, so stored and compared values
// look like real fetched ones.
AppExplanation answer(const std::string& text) {
    AppExplanation explanation;
    explanation.whatItIs = text;
    explanation.confidence = AppExplanation::Confidence::generated;
    explanation.source = AppExplanation::Source::cloud;
    return explanation;
}

std::string name(int index) {
    return "app-" + std::to_string(index);
}

// A cache holding app-0 … app-(count-1), stored one second apart from `start` on.
ExplanationCache filled(int count, double start = 1000.0) {
    ExplanationCache cache;
    for (int index = 0; index < count; ++index) {
        cache.store(answer(name(index)), name(index), Date(start + index));
    }
    return cache;
}

TEST(ExplanationCacheTests, FindsAnswersByTheExactName) {
    ExplanationCache cache;
    cache.store(answer("Sync agent"), "SyncAgent", Date(5));
    // Lookup is by the exact key: a change of case or a leading space misses.
    EXPECT_EQ(cache.explanation("SyncAgent"), answer("Sync agent"));
    EXPECT_FALSE(cache.explanation("syncagent").has_value());
    EXPECT_FALSE(cache.explanation(" SyncAgent").has_value());

    // Storing the same name again replaces its entry and time rather than adding a second one.
    cache.store(answer("Newer"), "SyncAgent", Date(9));
    ASSERT_EQ(cache.entries().size(), 1u);
    EXPECT_EQ(cache.entries().at("SyncAgent"), (ExplanationCache::Entry{answer("Newer"), Date(9)}));
}

TEST(ExplanationCacheTests, StoringPastTheCapacityRemovesTheEarliestAnswer) {
    // app-150 is the earliest, though not the first by name.
    ExplanationCache cache = filled(200);
    // Every other entry was fetched from 1000 on, so re-storing app-150 at 10 makes it the
    // earliest, though app-0 sorts first by name.
    cache.store(answer("early"), name(150), Date(10));
    // The 201st name goes past capacity, so the entry with the smallest fetchedAt (app-150 at 10)
    // is removed, not app-0 at 1000.
    cache.store(answer("new"), "newcomer", Date(5000));
    EXPECT_EQ(cache.entries().size(), ExplanationCache::capacity);
    EXPECT_FALSE(cache.explanation(name(150)).has_value());
    EXPECT_TRUE(cache.explanation("newcomer").has_value());
    EXPECT_TRUE(cache.explanation(name(0)).has_value());

    // Replacing a stored name removes nothing.
    cache.store(answer("again"), name(0), Date(6000));
    EXPECT_EQ(cache.entries().size(), ExplanationCache::capacity);

    // With the clock set back, the answer just stored is the earliest and goes.
    cache.store(answer("past"), "from-the-past", Date(1));
    EXPECT_EQ(cache.entries().size(), ExplanationCache::capacity);
    EXPECT_FALSE(cache.explanation("from-the-past").has_value());
}

TEST(ExplanationCacheTests, SavesAndLoadsExplanationsFile) {
    const testing::TemporaryDirectory directory;
    const ExplanationCache cache = filled(3);
    cache.save(directory.path());
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "explanations.json"));
    // The save/load round trip must give back an equal cache: names, answers and times.
    EXPECT_EQ(ExplanationCache::load(directory.path()), cache);

    // A file over the capacity loads whole; the next store trims it to the newest 200.
    Json::Ordered entries = Json::Ordered::object();
    for (int index = 0; index < 300; ++index) {
        entries[name(index)] = {{"explanation", answer(name(index)).toJson()},
                                {"fetchedAt", 1000.0 + index}};
    }
    // Writes the file directly through Persistence::save, since store alone can never hold more
    // than capacity entries.
    Persistence::save(Json::Ordered{{"entries", entries}}, "explanations.json", directory.path());
    ExplanationCache large = ExplanationCache::load(directory.path());
    EXPECT_EQ(large.entries().size(), 300u);
    large.store(answer("new"), "newcomer", Date(9000));
    EXPECT_EQ(large.entries().size(), ExplanationCache::capacity);
    // The store at 9000 makes 301 entries, and trimming to 200 removes the 101 earliest (app-0 to
    // app-100, fetched 1000 to 1100), so app-100 goes and app-101 stays.
    EXPECT_FALSE(large.explanation(name(100)).has_value());
    EXPECT_TRUE(large.explanation(name(101)).has_value());
}

TEST(ExplanationCacheTests, ReadsTheFileStrictlyAroundTheLenientAnswers) {
    const auto read = [](const char* text) {
        // Json::parse's result is dereferenced, so every text fed here must be valid JSON; only
        // its shape is under test.
        return ExplanationCache::fromJson(*Json::parse(text));
    };
    // A missing or null "entries" reads as an empty cache, not as a failure.
    EXPECT_EQ(read("{}"), ExplanationCache());
    EXPECT_EQ(read(R"({"entries":null})"), ExplanationCache());

    // An unknown category falls back to other rather than failing the entry or the file.
    const auto lenient =
        read(R"({"entries":{"a":{"explanation":{"whatItIs":"x","category":"??"},"fetchedAt":4}}})");
    ASSERT_TRUE(lenient.has_value());
    EXPECT_EQ(lenient->entries().at("a").fetchedAt, Date(4));
    EXPECT_EQ(lenient->entries().at("a").explanation.category, AppExplanation::Category::other);

    // Each fails at entry level: entries not an object, an entry lacking explanation or fetchedAt,
    // a string fetchedAt, an explanation that is not an object or has a non-string whatItIs, an
    // entry that is not an object, or a top level that is not an object.
    for (const char* rejected : {
             R"({"entries":[]})",
             R"({"entries":{"a":{"fetchedAt":4}}})",
             R"({"entries":{"a":{"explanation":{"whatItIs":"x"}}}})",
             R"({"entries":{"a":{"explanation":{"whatItIs":"x"},"fetchedAt":"4"}}})",
             R"({"entries":{"a":{"explanation":"x","fetchedAt":4}}})",
             R"({"entries":{"a":{"explanation":{"whatItIs":1},"fetchedAt":4}}})",
             R"({"entries":{"a":7}})",
             R"([])",
         }) {
        EXPECT_FALSE(read(rejected).has_value()) << rejected;
    }

    // A rejected file gives an empty cache and is kept aside.
    const testing::TemporaryDirectory directory;
    // An entry with neither field is rejected, so load must fall back to an empty cache.
    std::ofstream(directory.path() / "explanations.json") << R"({"entries":{"a":{}}})";
    EXPECT_EQ(ExplanationCache::load(directory.path()), ExplanationCache());
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "explanations.json.rejected"));
    // A directory that does not exist also loads as an empty cache.
    EXPECT_EQ(ExplanationCache::load(directory.path() / "missing"), ExplanationCache());
}

TEST(ExplainPolicyTests, FetchesOnlyWithConsentForUnknownUncachedIdleNames) {
    using ExplainPolicy::shouldFetch;
    // Fetching needs granted consent and all three flags false; any single flag set, or unasked or
    // denied consent, blocks it.
    EXPECT_TRUE(shouldFetch(UpdateCheckConsent::granted, false, false, false));
    EXPECT_FALSE(shouldFetch(UpdateCheckConsent::granted, true, false, false));
    EXPECT_FALSE(shouldFetch(UpdateCheckConsent::granted, false, true, false));
    EXPECT_FALSE(shouldFetch(UpdateCheckConsent::granted, false, false, true));
    EXPECT_FALSE(shouldFetch(UpdateCheckConsent::unasked, false, false, false));
    EXPECT_FALSE(shouldFetch(UpdateCheckConsent::denied, false, false, false));
}

}  // namespace
}  // namespace tollward

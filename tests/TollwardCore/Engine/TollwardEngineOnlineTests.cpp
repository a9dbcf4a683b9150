/*
 * Exercises the engine's two network paths: explanation lookups for app names through a scripted
 * fetcher, and the update check against a scripted manifest feed. Each test builds an engine over
 * an EngineHarness whose executor runs queued work only when runUntilIdle is called. That lets a
 * test see what is in flight between starting a request and its end. Results are read from the
 * engine's accessors, from the files under the harness directory (explanations.json,
 * settings.json) and from the labels or URLs the fetchers recorded. EngineTestAccess seeds private
 * state such as the explanation cache or a shown update.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/support/CallCounter.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedExplanationFetcher.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using testing::CallCounter;
using testing::EngineBuilder;
using testing::EngineHarness;
using testing::ScriptedExplanationFetcher;
using testing::ScriptedManifestFetcher;

// Builds a cloud-sourced messaging answer where only whatItIs varies, so two calls with the same
// text compare equal, as the cache checks further down rely on.
AppExplanation cloudAnswer(std::string whatItIs) {
    AppExplanation answer;
    answer.whatItIs = std::move(whatItIs);
    answer.whyTraffic = "Fetches mail.";
    answer.category = AppExplanation::Category::messaging;
    answer.source = AppExplanation::Source::cloud;
    return answer;
}

// The two consents are set apart so that each feature's tests can leave the other feature's
// consent at unasked.
TollwardSettings withConsents(UpdateCheckConsent explain, UpdateCheckConsent update) {
    TollwardSettings settings;
    settings.explainConsent = explain;
    settings.updateCheckConsent = update;
    return settings;
}

// An engine over a scripted lookup service, with the user's consent.
struct Lookups {
    // The engine's initializer reads harness and fetcher, which are built first because they are
    // declared before engine. Reversed order would hand build an unconstructed harness or a null
    // fetcher. The engine is also destroyed before them.
    explicit Lookups(UpdateCheckConsent consent = UpdateCheckConsent::granted)
        : engine(EngineBuilder()
                     .explain(ExplainContext{fetcher})
                     .settings(withConsents(consent, UpdateCheckConsent::unasked))
                     .build(harness)) {}

    EngineHarness harness;
    std::shared_ptr<ScriptedExplanationFetcher> fetcher =
        std::make_shared<ScriptedExplanationFetcher>();
    std::unique_ptr<TollwardEngine> engine;
};

TEST(TollwardEngineOnlineTests, TheFirstAnswerIsCachedAndSaved) {
    Lookups lookups;
    TollwardEngine& engine = *lookups.engine;
    lookups.fetcher->script(cloudAnswer("A mail client."));

    EXPECT_TRUE(engine.requestExplanation("MailMate"));
    // The name stays in explainInFlight from the request until the executor runs the fetch.
    EXPECT_EQ(engine.explainInFlight(), (std::set<std::string>{"MailMate"}));
    lookups.harness.executor.runUntilIdle();

    EXPECT_EQ(lookups.fetcher->labels(), (std::vector<std::string>{"MailMate"}));
    EXPECT_TRUE(engine.explainInFlight().empty());
    EXPECT_EQ(engine.explanation("MailMate"), cloudAnswer("A mail client."));
    const auto stored = lookups.harness.readJson("explanations.json");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["entries"]["MailMate"]["explanation"],
              Json::parse(cloudAnswer("A mail client.").toJson().dump()).value());
    // fetchedAt is stored as seconds since 2001 from the harness clock, which has not moved since
    // the request.
    EXPECT_EQ((*stored)["entries"]["MailMate"]["fetchedAt"],
              lookups.harness.clock.now().secondsSince2001());
    // A successful lookup adds no event.
    EXPECT_TRUE(engine.events().empty());

    // Answered once, asked once.
    EXPECT_FALSE(engine.requestExplanation("MailMate"));
    // The cached name is refused, so the fetcher still holds its single label.
    EXPECT_EQ(lookups.fetcher->labels().size(), 1u);
}

TEST(TollwardEngineOnlineTests, NoLookupStartsWithoutConsentForAKnownNameOrTwice) {
    Lookups lookups;
    TollwardEngine& engine = *lookups.engine;
    ExplanationCache cache;
    cache.store(cloudAnswer("A sync tool."), "Foo", lookups.harness.clock.now());
    EngineTestAccess::setCloudExplanations(engine, cache);

    // Arc is refused in either letter case, and Foo because the seeded cloud cache already holds
    // it.
    EXPECT_FALSE(engine.requestExplanation("Arc"));
    EXPECT_FALSE(engine.requestExplanation("arc"));
    EXPECT_FALSE(engine.requestExplanation("Foo"));
    EXPECT_TRUE(engine.requestExplanation("Bar"));
    // A second request for Bar is refused while the first is still in flight.
    EXPECT_FALSE(engine.requestExplanation("Bar"));
    lookups.harness.executor.runUntilIdle();
    EXPECT_EQ(lookups.fetcher->labels(), (std::vector<std::string>{"Bar"}));

    // Both unasked and denied consent refuse the lookup and leave nothing in flight.
    for (const auto consent : {UpdateCheckConsent::unasked, UpdateCheckConsent::denied}) {
        Lookups withoutConsent(consent);
        EXPECT_FALSE(withoutConsent.engine->requestExplanation("Bar"));
        EXPECT_TRUE(withoutConsent.engine->explainInFlight().empty());
    }
    EngineHarness harness;
    // The harness's plain engine refuses as well.
    EXPECT_FALSE(harness.makeEngine()->requestExplanation("Bar"));
}

TEST(TollwardEngineOnlineTests, FailuresLeaveTheirTextUntilARetryStarts) {
    Lookups lookups;
    TollwardEngine& engine = *lookups.engine;
    lookups.fetcher->script(ExplainError::unavailable());
    engine.requestExplanation("Bar");
    lookups.harness.executor.runUntilIdle();
    // Each error kind maps to a fixed text: unavailable gives this busy message, unrecognized its
    // own, and transport, malformed payload and HTTP 500 all share a generic one.
    const std::map<std::string, std::string> busy{
        {"Bar", "Lookup service is busy — try again later."}};
    EXPECT_EQ(engine.explainFailures(), busy);
    EXPECT_TRUE(engine.explainInFlight().empty());

    // Taking the consent back keeps the text and starts nothing; giving it again starts nothing.
    engine.answerExplainConsent(false);
    EXPECT_EQ(engine.settings().explainConsent, UpdateCheckConsent::denied);
    EXPECT_FALSE(engine.requestExplanation("Bar"));
    EXPECT_EQ(engine.explainFailures(), busy);
    // Granting again is saved to settings.json, yet it does not retry the failed name: the fetcher
    // count stays at 1.
    engine.answerExplainConsent(true);
    EXPECT_EQ(lookups.harness.readJson("settings.json").value()["explainConsent"], "granted");
    lookups.harness.executor.runUntilIdle();
    EXPECT_EQ(lookups.fetcher->labels().size(), 1u);

    // A retry removes the text before its answer arrives.
    lookups.fetcher->script(ExplainError::unrecognized());
    EXPECT_TRUE(engine.requestExplanation("Bar"));
    // The old failure text is cleared when the retry starts, not when its answer arrives.
    EXPECT_TRUE(engine.explainFailures().empty());
    lookups.harness.executor.runUntilIdle();
    EXPECT_EQ(engine.explainFailures().at("Bar"), "The lookup service didn't recognize this name.");

    for (const auto& error : {ExplainError::transport(), ExplainError::malformedPayload(),
                              ExplainError::badStatus(500)}) {
        lookups.fetcher->script(error);
        engine.requestExplanation("Bar");
        lookups.harness.executor.runUntilIdle();
        EXPECT_EQ(engine.explainFailures().at("Bar"), "Couldn't look this up right now.");
    }
    EXPECT_TRUE(engine.events().empty());
    // No failure writes explanations.json and none raises an event.
    EXPECT_FALSE(lookups.harness.hasFile("explanations.json"));
}

TEST(TollwardEngineOnlineTests, TheTwoHundredAndFirstNameEvictsTheEarliest) {
    Lookups lookups;
    TollwardEngine& engine = *lookups.engine;
    const Date now = lookups.harness.clock.now();
    ExplanationCache cache;
    // The entries are stored at now-200 s up to now-1 s, so tool-0 is the oldest.
    for (int i = 0; i < 200; ++i) {
        cache.store(cloudAnswer("Tool"), "tool-" + std::to_string(i), now.adding(i - 200.0));
    }
    EngineTestAccess::setCloudExplanations(engine, cache);
    lookups.fetcher->script(cloudAnswer("A new tool."));

    engine.requestExplanation("newcomer");
    lookups.harness.executor.runUntilIdle();

    const auto& entries = EngineTestAccess::cloudExplanations(engine).entries();
    EXPECT_EQ(entries.size(), 200u);
    // Storing a 201st name drops only the oldest entry, tool-0, which keeps the cache at 200.
    EXPECT_FALSE(entries.contains("tool-0"));
    EXPECT_TRUE(entries.contains("tool-1"));
    EXPECT_TRUE(entries.contains("newcomer"));
    // The file on disk reloads to exactly the in-memory cache, eviction included.
    EXPECT_EQ(ExplanationCache::load(lookups.harness.directory.path()),
              EngineTestAccess::cloudExplanations(engine));
}

// An engine over a scripted update feed, version 1.0.
struct UpdateChecks {
    // By default update checks are granted and explain lookups left unasked. The feed URL carries
    // the app version "1.0".
    explicit UpdateChecks(TollwardSettings settings = withConsents(UpdateCheckConsent::unasked,
                                                                   UpdateCheckConsent::granted))
        : engine(EngineBuilder()
                     .updateCheck(UpdateCheckContext{
                         UpdateChecker(feed, "https://tollward.example/tollward/appcast/1.0.json"),
                         "1.0", "14.4.1"})
                     .settings(std::move(settings))
                     .build(harness)) {}

    void offerVersion(std::string version) {
        // Scripts the feed's next answer, a manifest for the given version with its download URL;
        // both optional fields stay empty.
        feed->answer(UpdateManifest{version,
                                    "https://tollward.example/Tollward-" + version + ".zip",
                                    std::nullopt, std::nullopt});
    }
    // Starts a check now and lets it finish.
    void check() {
        engine->checkForUpdatesIfAllowed(harness.clock.now());
        harness.executor.runUntilIdle();
    }

    EngineHarness harness;
    std::shared_ptr<ScriptedManifestFetcher> feed = std::make_shared<ScriptedManifestFetcher>();
    std::unique_ptr<TollwardEngine> engine;
};

// Timeline: first check at t0; at t0+3 h the check is skipped; at t0+24 h (3 h + 21 h) a second
// request goes out.
TEST(TollwardEngineOnlineTests, ChecksAtMostOnceADayAndAnnouncesAnUpdateOnce) {
    UpdateChecks checks;
    TollwardEngine& engine = *checks.engine;
    checks.offerVersion("2.0");
    const Date first = checks.harness.clock.now();

    checks.check();
    EXPECT_EQ(checks.feed->urls(),
              (std::vector<std::string>{"https://tollward.example/tollward/appcast/1.0.json"}));
    EXPECT_EQ(engine.settings().updateLastCheckedAt, first);
    EXPECT_EQ(checks.harness.readJson("settings.json").value()["updateLastCheckedAt"],
              first.secondsSince2001());
    EXPECT_EQ(engine.availableUpdate(), (TollwardEngine::AvailableUpdate{
                                            "2.0", "https://tollward.example/Tollward-2.0.zip"}));
    ASSERT_EQ(engine.events().size(), 1u);
    EXPECT_EQ(engine.events()[0].kind, TollwardEvent::Kind::info);
    EXPECT_EQ(engine.events()[0].message, "Update available: 2.0");

    // Three hours on: no request, and the settings are left alone.
    CallCounter settings(engine, {EngineField::settings});
    checks.harness.advance(3 * 3600.0);
    checks.check();
    EXPECT_EQ(checks.feed->urls().size(), 1u);
    EXPECT_EQ(settings.calls, 0);

    // Dismissed, then offered again by the next day's check.
    CallCounter update(engine, {EngineField::availableUpdate});
    engine.dismissAvailableUpdate();
    engine.dismissAvailableUpdate();
    // Each dismissal notifies, even the second one, when no update is shown any more.
    EXPECT_EQ(update.calls, 2);
    EXPECT_FALSE(engine.availableUpdate());
    checks.harness.advance(21 * 3600.0);
    checks.check();
    EXPECT_EQ(checks.feed->urls().size(), 2u);
    // The next day's check offers 2.0 again after the dismissal and adds a second announcement
    // event.
    EXPECT_TRUE(engine.availableUpdate());
    EXPECT_EQ(engine.events().size(), 2u);
}

TEST(TollwardEngineOnlineTests, AClockSetBackAllowsACheckAtOnce) {
    auto settings = withConsents(UpdateCheckConsent::unasked, UpdateCheckConsent::granted);
    // The last check is one hour after the harness start, which is later than the clock's now. The
    // engine checks at once and overwrites that time with now.
    settings.updateLastCheckedAt = EngineHarness::defaultStart.adding(3600);
    UpdateChecks checks(settings);
    checks.check();
    EXPECT_EQ(checks.feed->urls().size(), 1u);
    EXPECT_EQ(checks.engine->settings().updateLastCheckedAt, checks.harness.clock.now());
}

// With no answer scripted, the feed fetch fails. It still counts as a check: the time is recorded,
// the update already shown is kept and no event is added.
TEST(TollwardEngineOnlineTests, AnUnreachableFeedCountsAsACheck) {
    UpdateChecks checks;
    const TollwardEngine::AvailableUpdate shown{"1.5", "https://tollward.example/Tollward-1.5.zip"};
    EngineTestAccess::setAvailableUpdate(*checks.engine, shown);
    checks.check();
    EXPECT_EQ(checks.feed->urls().size(), 1u);
    EXPECT_EQ(checks.engine->settings().updateLastCheckedAt, checks.harness.clock.now());
    EXPECT_EQ(checks.engine->availableUpdate(), shown);
    EXPECT_TRUE(checks.engine->events().empty());
}

TEST(TollwardEngineOnlineTests, OnlyAGrantedConsentChecksAndOnlyOneCheckRunsAtATime) {
    UpdateChecks checks(withConsents(UpdateCheckConsent::unasked, UpdateCheckConsent::unasked));
    checks.offerVersion("2.0");
    // With consent unasked, the check queues no request at all.
    checks.check();
    // A no is saved as denied, and no request is made then either.
    checks.engine->answerUpdateCheckConsent(false);
    checks.harness.executor.runUntilIdle();
    EXPECT_TRUE(checks.feed->urls().empty());
    EXPECT_EQ(checks.harness.readJson("settings.json").value()["updateCheckConsent"], "denied");

    // A yes checks at once; a check asked for meanwhile is not made a second time.
    checks.engine->answerUpdateCheckConsent(true);
    checks.engine->checkForUpdatesIfAllowed(checks.harness.clock.now());
    checks.harness.executor.runUntilIdle();
    EXPECT_EQ(checks.feed->urls().size(), 1u);
    EXPECT_EQ(checks.engine->events().size(), 1u);
    EXPECT_EQ(checks.harness.readJson("settings.json").value()["updateCheckConsent"], "granted");
}

// Built without an update-check context, the engine queues nothing and leaves updateLastCheckedAt
// unset, even with consent granted.
TEST(TollwardEngineOnlineTests, WithoutTheUpdateCheckNothingRuns) {
    EngineHarness harness;
    const auto engine =
        EngineBuilder()
            .settings(withConsents(UpdateCheckConsent::unasked, UpdateCheckConsent::granted))
            .build(harness);
    engine->checkForUpdatesIfAllowed(harness.clock.now());
    EXPECT_EQ(harness.executor.queuedCount(), 0u);
    EXPECT_FALSE(engine->settings().updateLastCheckedAt);
}

TEST(TollwardEngineOnlineTests, RequestsWhoseEngineIsGoneChangeNothing) {
    EngineHarness harness;
    auto feed = std::make_shared<ScriptedManifestFetcher>();
    feed->answer(UpdateManifest{"2.0", "https://tollward.example/Tollward-2.0.zip", std::nullopt,
                                std::nullopt});
    auto lookup = std::make_shared<ScriptedExplanationFetcher>();
    lookup->script(cloudAnswer("A mail client."));
    auto engine =
        EngineBuilder()
            .updateCheck(UpdateCheckContext{
                UpdateChecker(feed, "https://tollward.example/tollward/appcast/1.0.json"), "1.0",
                "14.4.1"})
            .explain(ExplainContext{lookup})
            .settings(withConsents(UpdateCheckConsent::granted, UpdateCheckConsent::granted))
            .build(harness);
    // A snapshot of settings.json before either request, compared after the engine is gone.
    const auto settingsFile = Persistence::read("settings.json", harness.directory.path());

    engine->checkForUpdatesIfAllowed(harness.clock.now());
    ASSERT_TRUE(engine->requestExplanation("MailMate"));
    // Both requests are queued but have not run when the engine is destroyed. The executor runs
    // them afterwards, against no engine.
    engine.reset();
    harness.executor.runUntilIdle();

    // Both requests were made; neither result landed anywhere.
    EXPECT_EQ(feed->urls().size(), 1u);
    EXPECT_EQ(lookup->labels().size(), 1u);
    // The settings file matches its snapshot, so the finished check did not record its time.
    EXPECT_EQ(Persistence::read("settings.json", harness.directory.path()), settingsFile);
    EXPECT_FALSE(harness.hasFile("explanations.json"));
}

}  // namespace
}  // namespace tollward

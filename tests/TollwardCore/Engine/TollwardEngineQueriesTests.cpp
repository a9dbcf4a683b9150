/*
 * Checks the engine's read-only queries: app explanations and whether a lookup may be requested,
 * ledger totals and the recently seen list, per-app action summaries, and which consent prompts
 * and hints show. Each test builds an engine from a fresh EngineHarness, through EngineBuilder or
 * makeEngine. It seeds state with builder options or EngineTestAccess, then compares each query
 * with hand-built expectations. Table rows stream their name or limit into each expectation, so a
 * failure names its row. Cache, ledger and summary lookups match names exactly, while the catalog
 * also answers a lowercase name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedExplanationFetcher.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;

// Builds a cloud-sourced answer with a fixed reason, so two calls with the same text compare
// equal, which the "Foo" row relies on.
AppExplanation syncingAnswer(std::string whatItIs) {
    AppExplanation answer;
    answer.whatItIs = std::move(whatItIs);
    answer.whyTraffic = "Syncs.";
    answer.source = AppExplanation::Source::cloud;
    return answer;
}

// Gives the engine a lookup service backed by a scripted fetcher; no request is made in these
// tests, so only its presence matters.
ExplainContext lookupService() {
    return ExplainContext{std::make_shared<testing::ScriptedExplanationFetcher>()};
}

// An update-check context over a scripted manifest fetcher; the prompts test only needs it to
// exist, as no check is run.
UpdateCheckContext updateService() {
    return UpdateCheckContext{UpdateChecker(std::make_shared<testing::ScriptedManifestFetcher>(),
                                            "https://feed/1.0.json"),
                              "1.0", "14.4.1"};
}

TEST(TollwardEngineQueriesTests, ExplanationsComeFromTheCatalogFirstAndTheCacheByExactName) {
    EngineHarness harness;
    auto settings = TollwardSettings();
    // A lookup may be offered whatever the consent; the request itself checks it.
    settings.explainConsent = UpdateCheckConsent::denied;
    const auto engine = EngineBuilder().explain(lookupService()).settings(settings).build(harness);
    ExplanationCache cache;
    cache.store(syncingAnswer("Arc, as the lookup service tells it."), "Arc", harness.clock.now());
    cache.store(syncingAnswer("A sync tool."), "Foo", harness.clock.now());
    // Puts both answers in the engine's cache; "Arc" is also in the catalog, so its rows show
    // which source wins.
    EngineTestAccess::setCloudExplanations(*engine, cache);
    const auto catalogArc = engine->explanationStore().explanation("Arc");
    ASSERT_TRUE(catalogArc);

    struct Case {
        std::string name;
        std::optional<AppExplanation> explanation;
        bool canRequest;
    };
    // The catalog wins over the cache for "Arc" and also matches "arc", while cached answers need
    // the exact name: "foo" and "Foo " with its trailing space miss. A request is offered only
    // when no answer is found, and here even with consent denied.
    const std::vector<Case> cases{
        {"Arc", catalogArc, false},
        {"arc", catalogArc, false},
        {"Foo", syncingAnswer("A sync tool."), false},
        {"foo", std::nullopt, true},
        {"Foo ", std::nullopt, true},
        {"Unknown", std::nullopt, true},
    };
    for (const auto& [name, explanation, canRequest] : cases) {
        EXPECT_EQ(engine->explanation(name), explanation) << name;
        EXPECT_EQ(engine->canRequestExplanation(name), canRequest) << name;
    }
}

TEST(TollwardEngineQueriesTests, NoLookupIsOfferedOnTheStoreEditionOrWithoutTheService) {
    EngineHarness harness;
    const auto storeEdition = EngineBuilder()
                                  .explain(lookupService())
                                  .capabilities(Capabilities(AppEdition::appStore, false, true))
                                  .build(harness);
    // Built with no explain context at all.
    const auto withoutService = EngineBuilder().build(harness);
    EXPECT_FALSE(storeEdition->canRequestExplanation("Unknown"));
    EXPECT_FALSE(withoutService->canRequestExplanation("Unknown"));
}

TEST(TollwardEngineQueriesTests, TotalsAndRecentlySeenAppsComeFromTheLedger) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    const Date now = harness.clock.now();
    // The default rules keep an hour.
    UsageLedger::Snapshot snapshot;
    // 3000 s old, so inside the hour but outside a one-minute window: Mail totals 100 over 60 s
    // and 500 + 100 = 600 over 3600 s.
    snapshot.buckets.push_back({now.adding(-3000), {{"Mail", 500}, {"Slack", 100}}, {}});
    snapshot.buckets.push_back(
        {now.adding(-30), {{"Mail", 100}, {"Zoom", 300}, {"git", 50}, {"npm", 10}}, {}});
    EngineTestAccess::restoreLedger(*engine, snapshot, now);

    EXPECT_EQ(engine->totalBytes("Mail", 60, now), 100u);
    EXPECT_EQ(engine->totalBytes("Mail", 3600, now), 600u);
    EXPECT_EQ(engine->totalBytes("mail", 3600, now), 0u);

    // Per-app sums across both buckets, largest first: Mail 500 + 100, then Zoom 300, Slack 100,
    // git 50, npm 10.
    const std::vector<AppUsage> all{
        {"Mail", 600, {}}, {"Zoom", 300, {}}, {"Slack", 100, {}}, {"git", 50, {}}, {"npm", 10, {}}};
    struct Case {
        int limit;
        std::vector<AppUsage> apps;
    };
    // Limits of zero or below give an empty list; a limit above the five apps gives all of them.
    const std::vector<Case> cases{
        {-1, {}},
        {0, {}},
        {1, {all[0]}},
        {40, all},
    };
    for (const auto& [limit, apps] : cases) {
        EXPECT_EQ(engine->recentlySeenApps(limit), apps) << limit;
    }
}

TEST(TollwardEngineQueriesTests, ActionSummariesOverASmallHistory) {
    EngineHarness harness;
    const Date now = harness.clock.now();
    using Kind = EnforcementHistory::Kind;
    // Only enforced records carry an action and a duration; asked records leave both empty.
    const auto record = [now](std::string app, double hoursAgo, std::uint64_t bytes, Kind kind) {
        return EnforcementHistory::Record{
            std::move(app),
            now.adding(-hoursAgo * 3600),
            bytes,
            kind == Kind::enforced ? std::optional(EnforcementAction::terminate) : std::nullopt,
            kind == Kind::enforced ? std::optional<std::string>("1h") : std::nullopt,
            std::nullopt,
            kind};
    };
    EnforcementHistory history;
    // Mail's summary counts the enforced records 5 h and 1 h old (300 + 200 = 500 wasted) and the
    // asked one (40), but not the 9000-byte record 7 h old; the "mail" record counts only for
    // "mail".
    history.records = {
        record("Mail", 7, 9000, Kind::enforced), record("Mail", 5, 300, Kind::enforced),
        record("Mail", 2, 40, Kind::asked),      record("mail", 1.5, 7, Kind::enforced),
        record("Mail", 1, 200, Kind::enforced),  record("Slack", 3, 50, Kind::enforced)};

    auto settings = TollwardSettings();
    settings.appPolicies.set(AppPolicy::always, "Mail");
    // A mute that ends exactly now no longer holds.
    settings.mutedAsksUntil["Slack"] = now;
    const auto engine = EngineBuilder()
                            .settings(settings)
                            .enforcementHistory(history)
                            .chronic({"Mail"})
                            .suspended({SuspendedApp("Mail", {101}, 0, now)})
                            .protectedReasons({{"Mail", "root process"}})
                            .build(harness);
    // Snoozes for 10 minutes, which the summary reports as now plus 600 s.
    engine->snooze("Mail", 10);
    engine->allowUntilTransferEnds("Mail", now);
    // muteAsks returns when the mute ends; it is expected back as mutedUntil.
    const Date midnight = engine->muteAsks("Mail", now);

    AppActionSummary mail;
    mail.enforcementCount = 2;
    mail.wastedBytesFloor = 500;
    mail.askCount = 1;
    mail.askedBytesFloor = 40;
    // The newest Mail record, 1 h old; the older "mail" record is not Mail's.
    mail.lastRecord = history.records[4];
    mail.loopBreakerActive = true;
    mail.protectedReason = "root process";
    mail.policy = AppPolicy::always;
    mail.isChronic = true;
    mail.snoozedUntil = now.adding(600);
    mail.isSuspended = true;
    mail.allowedUntilTransferEnds = true;
    mail.mutedUntil = midnight;

    AppActionSummary lowerCaseMail;
    lowerCaseMail.enforcementCount = 1;
    lowerCaseMail.wastedBytesFloor = 7;
    lowerCaseMail.lastRecord = history.records[3];

    AppActionSummary slack;
    slack.enforcementCount = 1;
    slack.wastedBytesFloor = 50;
    slack.lastRecord = history.records[5];

    EXPECT_EQ(engine->actionSummary("Mail", now), mail);
    // Names are compared exactly.
    EXPECT_EQ(engine->actionSummary("mail", now), lowerCaseMail);
    EXPECT_EQ(engine->actionSummary("Slack", now), slack);
    // An app with no history and no settings gets the default summary.
    EXPECT_EQ(engine->actionSummary("Zoom", now), AppActionSummary());
}

TEST(TollwardEngineQueriesTests, PromptsAndHints) {
    struct Case {
        std::string name;
        Capabilities capabilities;
        bool withUpdateService;
        UpdateCheckConsent updateConsent;
        UpdateCheckConsent explainConsent;
        std::optional<std::string> idleTether;
        bool hintDismissed;
        bool updatePrompt;
        bool explainPrompt;
        bool tetherHint;
    };
    const Capabilities full = EngineHarness::fullCapabilities;
    const Capabilities store(AppEdition::appStore, false, true);
    const auto unasked = UpdateCheckConsent::unasked;
    const auto granted = UpdateCheckConsent::granted;
    const auto denied = UpdateCheckConsent::denied;
    // The update prompt shows only with its consent unasked, an update service and a non-store
    // edition. The explain prompt shows while its consent is unasked, even on the store edition.
    // The tether hint needs an idle tether interface and no dismissal.
    const std::vector<Case> cases{
        {"nothing answered", full, true, unasked, unasked, "en7", false, true, true, true},
        {"both granted", full, true, granted, granted, "en7", true, false, false, false},
        {"both denied", full, true, denied, denied, std::nullopt, false, false, false, false},
        {"store edition", store, true, unasked, unasked, std::nullopt, false, false, true, false},
        {"no update check", full, false, unasked, denied, std::nullopt, false, false, false, false},
    };
    // Each row gets its own harness and engine, so settings from one row never reach the next.
    for (const auto& c : cases) {
        EngineHarness harness;
        auto settings = TollwardSettings();
        settings.updateCheckConsent = c.updateConsent;
        settings.explainConsent = c.explainConsent;
        settings.tetherHintDismissed = c.hintDismissed;
        EngineBuilder builder;
        builder.capabilities(c.capabilities).settings(settings);
        // Without this the engine is built with no update context, and the update prompt stays
        // hidden even with consent unasked.
        if (c.withUpdateService) {
            builder.updateCheck(updateService());
        }
        // Only rows that name an interface get an idle tether; the rest leave it unset.
        if (c.idleTether) {
            builder.idleTetherInterface(*c.idleTether);
        }
        const auto engine = builder.build(harness);
        EXPECT_EQ(engine->showsUpdateConsentPrompt(), c.updatePrompt) << c.name;
        EXPECT_EQ(engine->showsExplainConsentPrompt(), c.explainPrompt) << c.name;
        EXPECT_EQ(engine->showsTetherHint(), c.tetherHint) << c.name;
    }
}

}  // namespace
}  // namespace tollward

/*
 * Tests RuleEvaluator, which turns rules and per-window app usage into breaches and into a set of
 * chronic apps, together with BreachResponse's choice of reaction and RuleRiskNotice's force-quit
 * warning. Usage is supplied through a lookup callback keyed by window length. The fake here
 * records every window requested, so the tests can check that only enabled rules cause lookups and
 * that each enabled rule causes one. Every rule comes from a helper that stamps it with a fresh
 * id, so rules with equal fields stay distinct.
 */
#include "TollwardCore/Enforcement/RuleEvaluator.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "TollwardCore/Enforcement/BreachResponse.hpp"
#include "TollwardCore/Enforcement/RuleRiskNotice.hpp"
#include "tests/support/ByteUnits.hpp"

namespace tollward {
namespace {

using ::testing::IsEmpty;

using testing::MB;

// The fields are id, window in seconds, byte threshold, level and enabled flag. The static counter
// gives each id a new number for the run: the 24-character prefix plus 12 zero-padded digits make
// 36 characters, and the 37th byte holds the terminator.
TollwardRule rule(double window, std::uint64_t threshold, ActionLevel level, bool enabled = true) {
    static int counter = 0;
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", ++counter);
    return TollwardRule{id, window, threshold, level, enabled};
}

// Usage per window length; records the windows asked for.
struct Usage {
    std::map<double, std::vector<AppUsage>> byWindow;
    std::vector<double> asked;

    // The callback captures this, so the Usage must outlive it; a window with no entry yields an
    // empty list.
    RuleEvaluator::UsageLookup lookup() {
        return [this](double window) {
            asked.push_back(window);
            const auto found = byWindow.find(window);
            return found == byWindow.end() ? std::vector<AppUsage>{} : found->second;
        };
    }
};

TEST(RuleEvaluatorTests, NothingIsLookedUpWithoutEnabledRules) {
    Usage usage;
    usage.byWindow[60] = {{"curl", 100 * MB, {1}}};
    const std::vector<TollwardRule> disabled{rule(60, 1, ActionLevel::enforce, false),
                                             rule(3600, 1, ActionLevel::ask, false)};
    // Both an empty rule list and a list where every rule is disabled must give no breaches and no
    // chronic apps.
    for (const auto& rules : {std::vector<TollwardRule>{}, disabled}) {
        EXPECT_THAT(RuleEvaluator::evaluate(rules, usage.lookup()), IsEmpty());
        EXPECT_THAT(RuleEvaluator::chronicApps(rules, usage.lookup(), 0.5, 0.2), IsEmpty());
    }
    EXPECT_THAT(usage.asked, IsEmpty());
}

TEST(RuleEvaluatorTests, OneBreachPerAppAtItsHighestLevel) {
    const auto notify60 = rule(60, 10 * MB, ActionLevel::notify);
    const auto enforce3600 = rule(3600, 50 * MB, ActionLevel::enforce);
    const auto ask60 = rule(60, 10 * MB, ActionLevel::ask);
    const auto ask3600 = rule(3600, 50 * MB, ActionLevel::ask);
    const auto zero = rule(300, 0, ActionLevel::highlight);
    Usage usage;
    usage.byWindow[60] = {{"app", 20 * MB, {7}}};
    usage.byWindow[3600] = {{"app", 80 * MB, {7, 8}}};
    usage.byWindow[300] = {{"idle", 0, {}}};

    struct Case {
        const char* name;
        std::vector<TollwardRule> rules;
        std::vector<RuleBreach> expected;
    };
    // Each app gets one breach. The higher level wins in either order, and between equal levels
    // the rule listed first wins along with its own window's data: ask60 reports 20 MB and pid 7,
    // while ask3600 reports 80 MB and pids 7 and 8.
    const Case cases[] = {
        {"higher level listed later wins",
         {notify60, enforce3600},
         {{"app", enforce3600, 80 * MB, {7, 8}}}},
        {"higher level listed first stays",
         {enforce3600, notify60},
         {{"app", enforce3600, 80 * MB, {7, 8}}}},
        {"equal levels: the first rule and its window's bytes",
         {ask60, ask3600},
         {{"app", ask60, 20 * MB, {7}}}},
        {"equal levels, other order", {ask3600, ask60}, {{"app", ask3600, 80 * MB, {7, 8}}}},
        {"a threshold of 0 is crossed by 0 bytes", {zero}, {{"idle", zero, 0, {}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuleEvaluator::evaluate(c.rules, usage.lookup()), c.expected) << c.name;
    }
}

TEST(RuleEvaluatorTests, ThresholdIsInclusiveAndEachEnabledRuleIsLookedUp) {
    const auto atOrAbove = rule(60, 1000, ActionLevel::notify);
    Usage usage;
    usage.byWindow[60] = {{"exact", 1000, {1}}, {"below", 999, {2}}};
    // exact meets the 1000-byte threshold at exactly 1000 and below misses it at 999; the 5000
    // rule catches nothing. Both enabled 60 s rules are looked up separately, and the disabled 120
    // s rule is never looked up.
    EXPECT_EQ(RuleEvaluator::evaluate({atOrAbove, rule(60, 5000, ActionLevel::ask),
                                       rule(120, 1, ActionLevel::ask, false)},
                                      usage.lookup()),
              (std::vector<RuleBreach>{{"exact", atOrAbove, 1000, {1}}}));
    EXPECT_EQ(usage.asked, (std::vector<double>{60, 60}));
}

TEST(RuleEvaluatorTests, BreachesSortByLevelThenBytes) {
    const auto ask = rule(60, 1 * MB, ActionLevel::ask);
    const auto enforce = rule(3600, 1 * MB, ActionLevel::enforce);
    Usage usage;
    usage.byWindow[60] = {{"ten", 10 * MB, {}}, {"twenty", 20 * MB, {}}};
    usage.byWindow[3600] = {{"one", 1 * MB, {}}};
    // Breaches sort by level, highest first, and then by bytes in descending order, so the 1 MB
    // enforce breach leads the larger ask ones.
    const auto breaches = RuleEvaluator::evaluate({ask, enforce}, usage.lookup());
    ASSERT_EQ(breaches.size(), 3u);
    EXPECT_EQ(breaches[0], (RuleBreach{"one", enforce, 1 * MB, {}}));
    EXPECT_EQ(breaches[1], (RuleBreach{"twenty", ask, 20 * MB, {}}));
    EXPECT_EQ(breaches[2], (RuleBreach{"ten", ask, 10 * MB, {}}));
    EXPECT_EQ(breaches[0].level(), ActionLevel::enforce);
}

TEST(RuleEvaluatorTests, ChronicApps) {
    // Short rule 60 s of 100 bytes, long rule 3600 s of 1000 bytes.
    const auto shortRule = rule(60, 100, ActionLevel::notify);
    const auto longRule = rule(3600, 1000, ActionLevel::ask);
    Usage usage;
    usage.byWindow[60] = {{"bursty", 50, {}}, {"edge", 20, {}}, {"under", 19, {}}};
    usage.byWindow[3600] = {{"steady", 500, {}},
                            {"bursty", 900, {}},
                            {"edge", 600, {}},
                            {"under", 600, {}},
                            {"light", 499, {}}};
    // An app is chronic when its 3600 s bytes reach 0.5 of the 1000 threshold and its 60 s bytes
    // stay below 0.2 of 100. steady has 500 and no short usage, and under has 600 and 19. bursty
    // and edge fail the short test with 50 and 20, and light falls short at 499.
    EXPECT_EQ(RuleEvaluator::chronicApps({shortRule, longRule}, usage.lookup(), 0.5, 0.2),
              (std::set<std::string>{"steady", "under"}));
    EXPECT_EQ(usage.asked, (std::vector<double>{60, 3600}));

    // The first of equal windows counts, and a threshold of 0 divides by 1.
    const auto zeroLong = rule(3600, 0, ActionLevel::ask);
    Usage small;
    small.byWindow[3600] = {{"one byte", 1, {}}, {"none", 0, {}}};
    // zeroLong is the first 3600 s rule, so its threshold is used, with 0 treated as 1: one byte
    // gives a ratio of 1, above 0.5, and 0 bytes give 0. The 60 s window has no usage, so both
    // apps pass the short test.
    EXPECT_EQ(RuleEvaluator::chronicApps({shortRule, zeroLong, longRule}, small.lookup(), 0.5, 0.2),
              (std::set<std::string>{"one byte"}));

    usage.asked.clear();
    // A single rule, or rules that share one window, give no short and long pair, so nothing is
    // chronic and no lookup is made.
    EXPECT_THAT(RuleEvaluator::chronicApps({longRule}, usage.lookup(), 0.5, 0.2), IsEmpty());
    EXPECT_THAT(RuleEvaluator::chronicApps({rule(60, 1, ActionLevel::ask), shortRule},
                                           usage.lookup(), 0.5, 0.2),
                IsEmpty());
    EXPECT_THAT(usage.asked, IsEmpty());
}

TEST(RuleEvaluatorTests, BreachResponseDecision) {
    using Kind = BreachResponse::Kind;
    struct Case {
        ActionLevel level;
        EnforcementAction action;
        bool targets;
        std::optional<std::string> reason;
        BreachResponse expected;
    };
    const auto silently = BreachResponse::recordSilently("root process");
    // With the flag true, enforce with suspend or kill enforces even when a reason is given, while
    // warn, or ask with suspend, only notifies. With the flag false and a reason, the breach is
    // recorded silently under that reason at each level shown; with no reason, the user is
    // notified.
    const Case cases[] = {
        {ActionLevel::enforce, EnforcementAction::suspend, true, std::nullopt,
         BreachResponse::enforce()},
        {ActionLevel::enforce, EnforcementAction::kill, true, "root process",
         BreachResponse::enforce()},
        {ActionLevel::enforce, EnforcementAction::warn, true, std::nullopt,
         BreachResponse::notifyUser()},
        {ActionLevel::enforce, EnforcementAction::warn, false, "root process", silently},
        {ActionLevel::enforce, EnforcementAction::warn, false, std::nullopt,
         BreachResponse::notifyUser()},
        {ActionLevel::ask, EnforcementAction::suspend, true, "root process",
         BreachResponse::notifyUser()},
        {ActionLevel::highlight, EnforcementAction::terminate, false, "root process", silently},
        {ActionLevel::enforce, EnforcementAction::terminate, false, "root process", silently},
    };
    for (const Case& c : cases) {
        // rawValue prints the enums' raw values in the failure message.
        EXPECT_EQ(BreachResponse::decide(c.level, c.action, c.targets, c.reason), c.expected)
            << rawValue(c.level) << " " << rawValue(c.action) << " " << c.targets;
    }
    EXPECT_EQ(silently.kind(), Kind::recordSilently);
    EXPECT_EQ(silently.reason(), "root process");
    // Two silent records with different reasons compare unequal, so the reason is part of
    // equality.
    EXPECT_NE(silently, BreachResponse::recordSilently("system component"));
    EXPECT_TRUE(BreachResponse::notifyUser().notifiesUser());
    EXPECT_FALSE(BreachResponse::enforce().notifiesUser());
    EXPECT_FALSE(silently.notifiesUser());
    // A silent record counts as a trigger even though it does not notify the user.
    EXPECT_TRUE(silently.countsAsTrigger());
}

TEST(RuleEvaluatorTests, ForceQuitWarningOnlyForKillWithAnEnabledAutomaticRule) {
    const auto enforceOn = rule(60, 1, ActionLevel::enforce);
    const auto enforceOff = rule(60, 1, ActionLevel::enforce, false);
    const auto askOn = rule(60, 1, ActionLevel::ask);
    // The warning appears only for kill together with an enabled enforce rule; a disabled enforce
    // rule, suspend, or an empty rule list each give none.
    EXPECT_EQ(RuleRiskNotice::forceQuitWarning({askOn, enforceOn}, EnforcementAction::kill),
              "A rule is set to step in automatically, so an app that crosses it is force-quit "
              "with no chance to save. Pause freezes it instead, and it picks up where it left "
              "off.");
    EXPECT_FALSE(RuleRiskNotice::forceQuitWarning({enforceOff, askOn}, EnforcementAction::kill));
    EXPECT_FALSE(RuleRiskNotice::forceQuitWarning({enforceOn}, EnforcementAction::suspend));
    EXPECT_FALSE(RuleRiskNotice::forceQuitWarning({}, EnforcementAction::kill));
}

}  // namespace
}  // namespace tollward

/*
 * Checks UsageLedger, which turns per-connection byte counters into per-app usage. Each ingest
 * compares a call's samples with the counters kept from the last call, resolves only the
 * connections that moved bytes to an app label through a pid lookup, and stamps the growth in a
 * time bucket. Window totals, the largest app and per-app totals read those buckets. Retention,
 * clearing, resets, interface changes and the carrying and settling of a restored run's buckets
 * reshape them, and snapshots and images encode them as JSON. Reference functions recompute totals
 * and settled buckets from the buckets alone, and a randomised test holds the ledger to them.
 */
#include "TollwardCore/Sampling/UsageLedger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {

// An app's usage as text in a failure's message.
void PrintTo(const AppUsage& usage, std::ostream* out) {
    *out << usage.app << " " << usage.bytes << " from " << ::testing::PrintToString(usage.pids);
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counters at this value check that sums stop there instead of wrapping.
constexpr std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();

class UsageLedgerTests : public ::testing::Test {
protected:
    // Pids 100 and 101 resolve to the same label, 101 through a service nested inside the outer
    // .app bundle, so their bytes merge under one app. Pid 200 gets a label of its own. Tests may
    // add entries to processes before later calls.
    UsageLedgerTests()
        : processes(ProcessTable::parse(
              "100 501 100 /Applications/Safari.app/Contents/MacOS/Safari\n"
              "101 501 100 /Applications/Safari.app/Contents/XPCServices/N.xpc/Contents/MacOS/N\n"
              "200 501 200 /usr/bin/curl\n")) {}

    std::vector<AppUsage> ingest(UsageLedger& ledger, double at,
                                 const std::vector<ConnectionSample>& samples) {
        // Each lookup bumps resolveCalls and answers from processes, giving nullptr for a pid the
        // table lacks.
        return ledger.ingest(samples, Date(at), [this](std::int32_t pid) -> const ProcessEntry* {
            ++resolveCalls;
            const auto found = processes.find(pid);
            return found == processes.end() ? nullptr : &found->second;
        });
    }

    // The fields in order are pid, connection text, incoming counter and outgoing counter.
    static ConnectionSample sample(std::int32_t pid, std::string connection, std::uint64_t in,
                                   std::uint64_t out) {
        return {pid, std::move(connection), in, out};
    }

    ProcessTable::Table processes;
    int resolveCalls = 0;
};

TEST_F(UsageLedgerTests, FirstCallLaysTheBaselineAndTheNextCountsGrowth) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    // The first call only records the counters.
    EXPECT_THAT(ingest(ledger, 0, {sample(100, "a", 1000, 500), sample(200, "b", 70, 30)}),
                IsEmpty());
    EXPECT_EQ(resolveCalls, 0);

    // Connection a grows by 600 in and 200 out, c is new and counts its full 10, and b did not
    // move. The app of pids 100 and 101 therefore gets 800 + 10 = 810, and only a and c reach the
    // resolver.
    const auto totals =
        ingest(ledger, 5,
               {sample(100, "a", 1600, 700), sample(101, "c", 10, 0), sample(200, "b", 70, 30)});
    EXPECT_THAT(totals, ElementsAre(AppUsage{"Safari", 810, {100, 101}}));
    EXPECT_EQ(resolveCalls, 2) << "only samples that moved bytes are resolved";
    EXPECT_EQ(ledger.total("Safari", 60, Date(5)), 810u);
}

TEST_F(UsageLedgerTests, AnEmptyCallMakesTheBaselineTrusted) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    // An empty first call still counts as a baseline, so a connection first seen in the next call
    // is new and counts in full: 70 + 30 = 100.
    EXPECT_THAT(ingest(ledger, 0, {}), IsEmpty());
    EXPECT_THAT(ingest(ledger, 5, {sample(200, "b", 70, 30)}),
                ElementsAre(AppUsage{"curl", 100, {200}}));
}

TEST_F(UsageLedgerTests, GapsOverTheLimitLayANewBaseline) {
    struct Case {
        double interval;
        double gap;
        std::uint64_t counted;
    };
    // With interval 5, a gap of 30 s still counts, while 31 lays a new baseline and counts
    // nothing. With interval 10 the edge moves to 40, and with interval 1 it stays at 30. A clock
    // that went back 10 s still counts the 60 + 40.
    const std::vector<Case> cases = {
        {5, 30, 100}, {5, 31, 0}, {10, 40, 100}, {10, 41, 0}, {5, -10, 100}, {1, 30, 100},
    };
    for (const auto& c : cases) {
        UsageLedger ledger(3600, c.interval, CountDirection::both);
        ingest(ledger, 1000, {sample(200, "b", 0, 0)});
        ingest(ledger, 1000 + c.gap, {sample(200, "b", 60, 40)});
        EXPECT_EQ(ledger.total("curl", 3600, Date(1000 + c.gap)), c.counted)
            << "interval " << c.interval << ", gap " << c.gap;
    }
}

TEST_F(UsageLedgerTests, AfterAGapTheNextCallCountsAgain) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {sample(200, "b", 0, 0)});
    // The call at 100 is past the gap limit, so it only lays the counters at 500 as a new
    // baseline.
    ingest(ledger, 100, {sample(200, "b", 500, 0)});
    // Here b grows by 100 and the new connection counts its 7, giving 107.
    ingest(ledger, 105, {sample(200, "b", 600, 0), sample(200, "new", 7, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(105)), 107u);
}

TEST_F(UsageLedgerTests, EachDirectionIsJudgedOnItsOwn) {
    struct Case {
        CountDirection direction;
        std::uint64_t in;
        std::uint64_t out;
        std::vector<AppUsage> expected;
    };
    // Starting from 1000 in and 1000 out. A counter below that is another connection under the
    // same text, counted from zero.
    const std::vector<Case> cases = {
        {CountDirection::both, 1000, 1300, {{"curl", 300, {200}}}},
        {CountDirection::incoming, 1000, 1300, {}},
        {CountDirection::outgoing, 1000, 1300, {{"curl", 300, {200}}}},
        {CountDirection::both, 400, 1300, {{"curl", 1700, {200}}}},
        {CountDirection::incoming, 1200, 0, {{"curl", 1200, {200}}}},
        {CountDirection::both, u64max, u64max, {{"curl", u64max, {200}}}},
    };
    // From 1000/1000, a rise in outgoing alone counts for both and for outgoing, and gives nothing
    // for incoming. A drop in either counter makes the whole connection new. For both, 400 in plus
    // 1300 out is 1700; for incoming, the drop in outgoing lets the full 1200 in count. Counters
    // at the largest value sum to no more than the largest value.
    for (const auto& c : cases) {
        UsageLedger ledger(3600, 5, c.direction);
        ingest(ledger, 0, {sample(200, "b", 1000, 1000)});
        EXPECT_EQ(ingest(ledger, 5, {sample(200, "b", c.in, c.out)}), c.expected)
            << rawValue(c.direction) << " " << c.in << "/" << c.out;
    }
}

// A socket's counters never go down: lower ones are a connection opened since the last call.
TEST_F(UsageLedgerTests, ACounterThatWentDownIsANewConnectionCountedFromZero) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    // The drop from 1000 to 100 makes 100 count from zero and become the new reference. The rise
    // to 150 then adds 50, for 150 in all.
    ingest(ledger, 0, {sample(200, "b", 1000, 0)});
    ingest(ledger, 5, {sample(200, "b", 100, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(5)), 100u);
    ingest(ledger, 10, {sample(200, "b", 150, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(10)), 150u);
}

TEST_F(UsageLedgerTests, UnknownPidsAreNotCountedButKeepTheirCounters) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {sample(999, "x", 10, 0)});
    // Pid 999 does not resolve, so its growth of 40 is lost, but its counter still moves to 50.
    EXPECT_THAT(ingest(ledger, 5, {sample(999, "x", 50, 0)}), IsEmpty());
    processes.emplace(999, ProcessEntry(999, 501, "/usr/local/bin/late", 999));
    // Now that the table knows the pid, only 80 − 50 = 30 counts.
    EXPECT_THAT(ingest(ledger, 10, {sample(999, "x", 80, 0)}),
                ElementsAre(AppUsage{"late", 30, {999}}));
}

TEST_F(UsageLedgerTests, AConnectionCountsOnceWhicheverProcessesHoldIt) {
    // Pid 201 resolves to the same label as 200, so a connection passed between them stays within
    // one app unless a case uses pid 100.
    processes.emplace(201, ProcessEntry(201, 501, "/usr/bin/curl", 200));
    struct Case {
        const char* what;
        // One list of samples a call, 5 s apart; the first lays the baseline.
        std::vector<std::vector<ConnectionSample>> calls;
        std::vector<AppUsage> counted;
    };
    // A handover adds 100000, then 100 + 100000. Two holders with equal counters count 200 once,
    // then 300. Two new holders count 700 once, under the first pid listed. The app taking over
    // gets only the 40 it moves. Of 150 and 130 the higher is the reference, so 50 counts, then
    // 10. A dropped counter held twice counts 10 once, then 30. A reconnection below the last
    // counters counts 40000 from zero, then 50000. A drop in incoming alone makes 300 + 200 new.
    const std::vector<Case> cases = {
        {"handed to a child when its parent ended",
         {{sample(200, "c", 1000, 3'000'000)},
          {sample(200, "c", 1000, 3'100'000)},
          {sample(201, "c", 1100, 3'200'000)}},
         {{"curl", 200'100, {200, 201}}}},
        {"held by parent and child, then by the child alone",
         {{sample(200, "c", 0, 100), sample(201, "c", 0, 100)},
          {sample(200, "c", 0, 300), sample(201, "c", 0, 300)},
          {sample(201, "c", 0, 600)}},
         {{"curl", 500, {200, 201}}}},
        {"opened since the last call and held by two",
         {{}, {sample(201, "c", 0, 700), sample(200, "c", 0, 700)}},
         {{"curl", 700, {201}}}},
        {"handed to another app, which gets what it moves from then on",
         {{sample(200, "c", 0, 100)}, {sample(200, "c", 0, 150)}, {sample(100, "c", 0, 190)}},
         {{"curl", 50, {200}}, {"Safari", 40, {100}}}},
        {"listed twice with different counters: the higher is the reference",
         {{sample(200, "c", 100, 0)},
          {sample(200, "c", 150, 0), sample(200, "c", 130, 0)},
          {sample(200, "c", 160, 0)}},
         {{"curl", 60, {200}}}},
        {"its counters went down, listed twice",
         {{sample(200, "c", 1000, 0)},
          {sample(200, "c", 10, 0), sample(201, "c", 10, 0)},
          {sample(201, "c", 40, 0)}},
         {{"curl", 40, {200, 201}}}},
        {"closed, then reconnected on the same ports by a new process",
         {{sample(200, "c", 0, 3'000'000)},
          {sample(200, "c", 0, 3'100'000)},
          {},
          {sample(201, "c", 0, 40'000)},
          {sample(201, "c", 0, 90'000)}},
         {{"curl", 190'000, {200, 201}}}},
        {"reconnected at once, only its incoming counter lower",
         {{sample(200, "c", 5000, 100)}, {sample(201, "c", 300, 200)}},
         {{"curl", 500, {201}}}},
        {"listed twice with no baseline yet",
         {{sample(200, "c", 10, 0), sample(201, "c", 20, 0)}},
         {}},
    };
    // Only the last call's result is checked, and it holds the sums of every earlier counting
    // call. So ingest returns the totals so far, not one call's growth.
    for (const auto& c : cases) {
        UsageLedger ledger(3600, 5, CountDirection::both);
        std::vector<AppUsage> totals;
        double at = 0;
        for (const auto& samples : c.calls) {
            totals = ingest(ledger, at, samples);
            at += 5;
        }
        EXPECT_EQ(totals, c.counted) << c.what;
    }
}

TEST_F(UsageLedgerTests, MissingConnectionsAreKeptForTheKeepLimit) {
    struct Case {
        double interval;
        double lastMissingAt;
        std::uint64_t counted;
    };
    // Seen at 0 with 100 bytes, missing at every call until `lastMissingAt`, back with 300.
    const std::vector<Case> cases = {
        {5, 119.5, 200}, {5, 120, 300}, {10, 239.5, 200}, {10, 240, 300}};
    // With interval 5, a connection missing from a call 120 s after it was last seen is forgotten,
    // so its return with 300 counts in full. Half a second earlier it is kept and counts 300 − 100
    // = 200. With interval 10 the edge is 240.
    for (const auto& c : cases) {
        UsageLedger ledger(3600, c.interval, CountDirection::both);
        ingest(ledger, 0, {sample(200, "b", 100, 0)});
        // Calls every 30 s keep each gap within the limit, so no call lays a new baseline and only
        // the missing time decides.
        for (double at = 30; at < c.lastMissingAt; at += 30) {
            ingest(ledger, at, {});
        }
        ingest(ledger, c.lastMissingAt, {});
        ingest(ledger, c.lastMissingAt + 10, {sample(200, "b", 300, 0)});
        EXPECT_EQ(ledger.total("curl", 3600, Date(c.lastMissingAt + 10)), c.counted)
            << "interval " << c.interval << ", missing until " << c.lastMissingAt;
    }
}

TEST_F(UsageLedgerTests, WindowsRetentionAndPruning) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {sample(200, "b", 0, 0)});
    // Ten calls 10 s apart each add 10 bytes, leaving buckets of 10 at 10, 20, ..., 100.
    for (int step = 1; step <= 10; ++step) {
        ingest(ledger, step * 10.0, {sample(200, "b", step * 10ull, 0)});
    }
    const Date now(100);
    EXPECT_EQ(ledger.total("curl", 30, now), 40u) << "buckets at 70, 80, 90 and 100";
    EXPECT_EQ(ledger.total("curl", 0, now), 10u) << "only the bucket stamped now";
    EXPECT_EQ(ledger.total("curl", 1e9, now), 100u);
    // The window is cut to the 3600 s retention, so at 3700 it starts at 100 and holds only the
    // bucket stamped there.
    EXPECT_EQ(ledger.total("curl", 1e9, Date(3700)), 10u) << "window capped by the retention";
    EXPECT_EQ(ledger.total("Safari", 1e9, now), 0u);

    // Lowering the retention to 50 at 100 prunes buckets before 50 and keeps six of them, 60
    // bytes. Even a window starting long before still sees only these.
    ledger.setRetention(50, now);
    EXPECT_EQ(ledger.total("curl", 1e9, Date(-1e9)), 60u) << "buckets before 50 are gone";
    ledger.setRetention(3600, now);
    EXPECT_EQ(ledger.total("curl", 1e9, Date(-1e9)), 60u) << "raising brings nothing back";
    ingest(ledger, 101, {});
    // At 3650, a 3600 s window starts exactly at 50 and includes that bucket. Half a second later
    // it starts at 50.5 and leaves 50 bytes.
    EXPECT_EQ(ledger.total("curl", 3600, Date(3650)), 60u)
        << "the bucket at 50 is exactly on the edge";
    EXPECT_EQ(ledger.total("curl", 3600, Date(3650.5)), 50u);
}

TEST_F(UsageLedgerTests, ABucketFromTheFutureIsInEveryWindowUntilRetentionPassesIt) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 1000, {sample(200, "b", 0, 0)});
    ingest(ledger, 1005, {sample(200, "b", 40, 0)});
    // The clock went back.
    ingest(ledger, 500, {});
    // After the clock went back, a zero-length window at 500 still holds the 40 stamped at 1005.
    // This run's future buckets sit inside every window.
    EXPECT_EQ(ledger.total("curl", 0, Date(500)), 40u);
    ingest(ledger, 4604, {});
    // At 4604 the cut is 1004, so the bucket at 1005 survives. At 4605.5 the cut passes 1005 and
    // the bucket is gone.
    EXPECT_EQ(ledger.total("curl", 3600, Date(4604)), 40u);
    ingest(ledger, 4605.5, {});
    EXPECT_EQ(ledger.total("curl", 3600, Date(4605.5)), 0u);
}

TEST_F(UsageLedgerTests, TotalsAreSortedLargestFirstAndMergePids) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {});
    ingest(ledger, 5, {sample(100, "a", 10, 0), sample(200, "b", 50, 0)});
    ingest(ledger, 10, {sample(101, "c", 90, 0)});
    // 10 at 5 and 90 at 10 merge pids 100 and 101 into 100 bytes, ahead of the other app's 50.
    EXPECT_THAT(ledger.totals(3600, Date(10)),
                ElementsAre(AppUsage{"Safari", 100, {100, 101}}, AppUsage{"curl", 50, {200}}));
    // A 4 s window at 10 starts at 6, so it holds only the bucket at 10 and only pid 101.
    EXPECT_THAT(ledger.totals(4, Date(10)), ElementsAre(AppUsage{"Safari", 90, {101}}));
}

TEST_F(UsageLedgerTests, ClearForgetsOneAppUntilItMovesBytesAgain) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {});
    ingest(ledger, 5, {sample(100, "a", 10, 0), sample(200, "b", 50, 0)});
    // clear drops the app's bytes but not the counters.
    ledger.clear("Safari");
    EXPECT_THAT(ledger.totals(3600, Date(5)), ElementsAre(AppUsage{"curl", 50, {200}}));
    EXPECT_EQ(ledger.total("Safari", 3600, Date(5)), 0u);
    // Only a's growth from 10 to 25 counts, so 15 lands below the other app's unchanged 50.
    ingest(ledger, 10, {sample(100, "a", 25, 0), sample(200, "b", 50, 0)});
    EXPECT_THAT(ledger.totals(3600, Date(10)),
                ElementsAre(AppUsage{"curl", 50, {200}}, AppUsage{"Safari", 15, {100}}));
}

TEST_F(UsageLedgerTests, AnEmptyLedgerHasNoUsage) {
    const UsageLedger ledger(3600, 5, CountDirection::both);
    EXPECT_THAT(ledger.totals(3600, Date(0)), IsEmpty());
    EXPECT_EQ(ledger.total("curl", 3600, Date(0)), 0u);
}

// Only a move from the interface counted on to another named one forgets what was counted.
TEST_F(UsageLedgerTests, OnlyAnotherNamedInterfaceIsAnotherNetwork) {
    struct Case {
        std::string restoredOn;
        std::vector<std::string> route;
        bool kept;
    };
    const std::vector<Case> cases{
        {"en0", {"en0"}, true},
        {"en0", {"en5"}, false},
        // A file of the previous version: counted on the interface of the first route.
        {"", {"en5"}, true},
        {"en0", {"", "en0"}, true},
        {"en0", {"en0", "", "en0"}, true},
        {"en0", {"en0", "", "en5"}, false},
        {"", {"", "en0", "en5"}, false},
    };
    // One saved bucket of 500 bytes. Each case restores it under a different stored interface,
    // then walks a route of interface names, where an empty name neither switches nor replaces the
    // interface.
    UsageLedger::Snapshot saved;
    saved.buckets.push_back({Date(10), {{"Mail", 500}}, {{"Mail", {101}}}});
    for (const Case& each : cases) {
        saved.interface = each.restoredOn;
        UsageLedger ledger(3600, 5, CountDirection::both);
        ledger.restore(saved);
        bool forgot = false;
        for (const std::string& interface : each.route) {
            // countOn runs first at every step, so the || never skips it. A true at any step means
            // the buckets were forgotten.
            forgot = ledger.countOn(interface) || forgot;
        }
        // The snapshot names the last non-empty interface of the route, or keeps the restored one.
        const std::string named = each.route.back().empty() ? each.restoredOn : each.route.back();
        EXPECT_EQ(ledger.total("Mail", 3600, Date(12)), each.kept ? 500u : 0u)
            << each.restoredOn << " then " << ::testing::PrintToString(each.route);
        EXPECT_EQ(forgot, !each.kept);
        EXPECT_EQ(ledger.snapshot().interface, named);
    }
}

TEST_F(UsageLedgerTests, SnapshotSurvivesTheStateFileAndRestoresWithoutCounting) {
    testing::TemporaryDirectory directory;
    UsageLedger ledger(3600, 5, CountDirection::both);
    // Every call leaves a bucket, hence three. At 5, b counts 100 as a new connection. At 10, a
    // and c add 7 + 3 for pids 100 and 101, and b does not move.
    ingest(ledger, 0, {});
    ingest(ledger, 5, {sample(200, "b", 60, 40)});
    ingest(ledger, 10, {sample(100, "a", 7, 0), sample(101, "c", 3, 0), sample(200, "b", 60, 40)});
    ledger.countOn("en0");
    const auto snapshot = ledger.snapshot();
    ASSERT_EQ(snapshot.buckets.size(), 3u);
    // The stamp is written with a fractional part. The interface key follows the buckets only once
    // an interface is set.
    EXPECT_EQ((UsageLedger::Snapshot{{snapshot.buckets[2]}, ""}.encode()),
              R"({"buckets":[{"at":10.0,"usage":{"Safari":10},"pids":{"Safari":[100,101]}}]})");
    EXPECT_EQ((UsageLedger::Snapshot{{snapshot.buckets[2]}, "en0"}.encode()),
              R"({"buckets":[{"at":10.0,"usage":{"Safari":10},"pids":{"Safari":[100,101]}}],)"
              R"("interface":"en0"})");

    // The whole snapshot goes through the ledger file and back unchanged.
    Persistence::saveBytes(snapshot.encode(), Persistence::ledgerFile, directory.path());
    const auto loaded =
        Persistence::load(Persistence::ledgerFile, UsageLedger::Snapshot::decode, directory.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, snapshot);

    UsageLedger restored(3600, 5, CountDirection::both);
    restored.restore(*loaded);
    EXPECT_EQ(restored.snapshot(), snapshot);
    // restore brings back buckets but no counters. This call therefore lays a baseline and counts
    // neither b's growth nor the new connection, yet it still adds a fourth bucket.
    ingest(restored, 15, {sample(200, "b", 160, 40), sample(200, "new", 5, 5)});
    EXPECT_EQ(restored.snapshot().buckets.size(), 4u);
    EXPECT_THAT(restored.totals(3600, Date(15)),
                ElementsAre(AppUsage{"curl", 100, {200}}, AppUsage{"Safari", 10, {100, 101}}));
}

// The last run's buckets stay as stamped, whatever this run's clock does, until it has settled:
// then those later than the start move back together, the latest to the start, and the
// ledger's own retention prunes them.
TEST_F(UsageLedgerTests, RestoredBucketsAreCarriedUntilTheClockSettles) {
    // Eight empty calls 1000 s apart each leave a bucket, under a retention long enough to keep
    // every one.
    UsageLedger longer(7200, 5, CountDirection::both);
    for (int at = 0; at <= 7000; at += 1000) {
        ingest(longer, at, {});
    }
    UsageLedger shorter(3600, 5, CountDirection::both);
    // The shorter ledger takes them as carried buckets, the newest at 7000, and its own retention
    // does not prune them yet.
    shorter.restore(longer.snapshot());
    EXPECT_EQ(shorter.carriedNewest(), Date(7000));
    const auto times = [&shorter] {
        std::vector<double> kept;
        for (const auto& bucket : shorter.snapshot().buckets) {
            kept.push_back(bucket.at.secondsSince2001());
        }
        return kept;
    };
    ingest(shorter, 9000, {});
    // moveBack shifts only this run's bucket, from 9000 to 8500; the carried ones keep their
    // stamps.
    shorter.moveBack(500);
    EXPECT_THAT(times(), ElementsAre(0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8500));
    // At 20000 the bucket at 8500 falls out of this run's 3600 s retention, but carried buckets
    // stay however old they are.
    ingest(shorter, 20000, {});
    EXPECT_THAT(times(), ElementsAre(0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 20000));

    // Start 5000 and step 2000 move 6000 and 7000 to 4000 and 5000, where they merge with the
    // buckets already there. Pruning below 5000 − 3600 = 1400 then drops 0 and 1000.
    shorter.settleCarried(Date(5000), 2000, Date(5000));
    EXPECT_THAT(times(), ElementsAre(2000, 3000, 4000, 5000, 20000));
    EXPECT_EQ(shorter.carriedNewest(), std::nullopt);
    // Settled buckets are no longer carried, so moveBack now moves every one by 1000.
    shorter.moveBack(1000);
    EXPECT_THAT(times(), ElementsAre(1000, 2000, 3000, 4000, 19000));
}

// Once settled, only the carried buckets later than this run's start move back, the latest to
// the start: those no later are the last run's own, stamped by the clock this run still has.
// A bucket that lands on another's time is merged with it, and all are in time order again.
TEST_F(UsageLedgerTests, SettlingMovesOnlyTheCarriedBucketsLaterThanTheStart) {
    using Bucket = UsageLedger::Bucket;
    UsageLedger::Snapshot saved;
    // A run at the true time, then one whose clock was 3 hours behind.
    saved.buckets = {{Date(20000), {{"Mail", 5}}, {{"Mail", {1}}}},
                     {Date(20600), {{"Mail", 7}, {"curl", 3}}, {{"Mail", {2}}}},
                     {Date(10000), {{"Mail", 11}}, {{"Mail", {3}}}},
                     {Date(10100), {{"Mail", 13}}, {{"Mail", {2, 3}}, {"ghost", {4}}}}};
    UsageLedger ledger(3600, 5, CountDirection::both);
    ledger.restore(saved);
    // This run starts at 10100, still 3 hours behind.
    ingest(ledger, 10100, {sample(200, "b", 0, 0)});
    ingest(ledger, 10105, {sample(200, "b", 100, 0)});

    // Start 10100, step 10500, now 10400. 20000 moves to 9500, and 20600 moves to 10100, where it
    // merges with the carried 10100: 7 + 13 = 20 bytes plus the 3, pids {2, 3}, and the pids-only
    // ghost. 10000 and 10100 are no later than the start, so they stay. Nothing is older than
    // 10400 − 3600.
    ledger.settleCarried(Date(10100), 10500, Date(10400));
    EXPECT_EQ(ledger.snapshot().buckets,
              (std::vector<Bucket>{
                  {Date(9500), {{"Mail", 5}}, {{"Mail", {1}}}},
                  {Date(10000), {{"Mail", 11}}, {{"Mail", {3}}}},
                  {Date(10100), {{"Mail", 20}, {"curl", 3}}, {{"Mail", {2, 3}}, {"ghost", {4}}}},
                  {Date(10105), {{"curl", 100}}, {{"curl", {200}}}}}));
    // The counted app has 3 carried plus 100 counted, 103. The saved app has 5 + 11 + 20 = 36 with
    // pids 1, 2 and 3. ghost has pids but no bytes, so it gets no entry.
    EXPECT_THAT(ledger.totals(3600, Date(10400)),
                ElementsAre(AppUsage{"curl", 103, {200}}, AppUsage{"Mail", 36, {1, 2, 3}}));
    // A 400 s window at 10400 starts at 10000 and sums 11 + 20.
    EXPECT_EQ(ledger.total("Mail", 400, Date(10400)), 31u);
}

// At the start the carried buckets the last run would itself have pruned go: those more than the
// retention before the last one it kept, the newest it stamped. A run before it, on a clock that
// was ahead, stamped later ones, which stay.
TEST_F(UsageLedgerTests, CarriedBucketsTheLastRunWouldHavePrunedAreDropped) {
    UsageLedger::Snapshot saved;
    for (const double at : {20000.0, 6000.0, 6399.0, 6400.0, 10000.0}) {
        saved.buckets.push_back({Date(at), {{"Mail", 1}}, {}});
    }
    UsageLedger ledger(3600, 5, CountDirection::both);
    ledger.restore(saved);
    // The last saved bucket, 10000, is taken as the newest the last run kept, so with 3600 of
    // retention everything before 6400 goes. 20000 stays and is the carried newest.
    ledger.pruneCarried();
    std::vector<double> kept;
    for (const auto& bucket : ledger.snapshot().buckets) {
        kept.push_back(bucket.at.secondsSince2001());
    }
    EXPECT_THAT(kept, ElementsAre(20000, 6400, 10000));
    EXPECT_EQ(ledger.carriedNewest(), Date(20000));
    // Being carried and later than 10000, the bucket at 20000 counts in no window, so only 6400
    // and 10000 add up.
    EXPECT_EQ(ledger.total("Mail", 3600, Date(10000)), 2u);
}

// Passes with no route: a laid baseline counts nothing and keeps no bucket; held, it is
// counted from at the next call, however much later, and a connection first seen then counts
// in full.
TEST_F(UsageLedgerTests, ALaidBaselineCountsNothingAndTheNextCallCountsFromIt) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {sample(200, "b", 0, 0)});
    ingest(ledger, 5, {sample(200, "b", 100, 0)});
    // Records 50000 as b's reference without counting anything or adding a bucket.
    ledger.layBaseline({sample(200, "b", 50'000, 0)}, Date(35));
    // Makes the next call count from that reference even 265 s later, past the gap limit.
    ledger.holdBaseline();
    EXPECT_EQ(ledger.total("curl", 3600, Date(35)), 100u);
    EXPECT_EQ(ledger.snapshot().buckets.size(), 2u);

    ingest(ledger, 300, {sample(200, "b", 50'400, 0), sample(100, "a", 70, 0)});
    // 50400 − 50000 = 400, added to the earlier 100. The new connection a counts its 70 in full.
    EXPECT_EQ(ledger.total("curl", 3600, Date(300)), 500u);
    EXPECT_EQ(ledger.total("Safari", 3600, Date(300)), 70u);
}

TEST_F(UsageLedgerTests, ResetsForgetCountersAndOptionallyTheBuckets) {
    UsageLedger ledger(3600, 5, CountDirection::both);
    ingest(ledger, 0, {sample(200, "b", 0, 0)});
    ingest(ledger, 5, {sample(200, "b", 100, 0)});

    // The counters are forgotten but the buckets stay. The call at 1000 only lays a new baseline,
    // and the one at 1005 counts 600 − 500 = 100.
    ledger.resetBaseline();
    EXPECT_THAT(ledger.totals(60, Date(5)), ElementsAre(AppUsage{"curl", 100, {200}}));
    ingest(ledger, 1000, {sample(200, "b", 500, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(1000)), 100u) << "no gap test, no counting";
    ingest(ledger, 1005, {sample(200, "b", 600, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(1005)), 200u);

    // Buckets and counters are both emptied, so the call at 1010 acts as a first call and counts
    // nothing.
    ledger.resetAll();
    EXPECT_THAT(ledger.totals(3600, Date(1005)), IsEmpty());
    EXPECT_EQ(ledger.total("curl", 3600, Date(1005)), 0u);
    EXPECT_THAT(ledger.snapshot().buckets, IsEmpty());
    ingest(ledger, 1010, {sample(200, "b", 700, 0)});
    EXPECT_EQ(ledger.total("curl", 3600, Date(1010)), 0u);
}

// What a window's totals are, taken straight from the buckets: each app's bytes (stopping at
// the largest value) and pids over the buckets at or after the window's start, largest first,
// equal amounts in the order the apps first appear.
// The first `carried` buckets are the last run's: those later than `now` count in no window.
std::vector<AppUsage> bucketWalk(const UsageLedger& ledger, double window, Date now,
                                 std::size_t carried) {
    // The window is cut to the retention, as the ledger's totals are.
    const double span = ledger.retentionSeconds() < window ? ledger.retentionSeconds() : window;
    const Date cut = now.adding(-span);
    std::vector<AppUsage> list;
    const auto buckets = ledger.snapshot().buckets;
    for (std::size_t index = 0; index < buckets.size(); ++index) {
        const auto& bucket = buckets[index];
        // Only the first carried buckets are skipped for lying after now. A bucket this run
        // stamped in the future stays in every window.
        if (!(bucket.at >= cut) || (index < carried && bucket.at > now)) {
            continue;
        }
        // Apps enter only through usage, so a pids-only entry never makes a total, while a
        // zero-byte entry does.
        for (const auto& [app, bytes] : bucket.usage) {
            auto sum = std::find_if(list.begin(), list.end(),
                                    [&app](const AppUsage& usage) { return usage.app == app; });
            if (sum == list.end()) {
                sum = list.insert(list.end(), AppUsage{app, 0, {}});
            }
            sum->bytes = Numeric::saturatingAdd(sum->bytes, bytes);
            if (const auto pids = bucket.pids.find(app); pids != bucket.pids.end()) {
                sum->pids.insert(pids->second.begin(), pids->second.end());
            }
        }
    }
    // The sort is stable, so equal byte counts keep the order in which their apps were first met.
    std::stable_sort(list.begin(), list.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.bytes > b.bytes; });
    return list;
}

// The buckets as settling leaves them: of the first `carried`, those later than `runStart` moved
// back by `step`; when any moved, sorted by time and those of one time merged into one, each
// app's bytes summed (stopping at the largest value) and pids united; then those older than
// the retention at `now` dropped.
std::vector<UsageLedger::Bucket> settledBuckets(std::vector<UsageLedger::Bucket> buckets,
                                                std::size_t carried, Date runStart, double step,
                                                Date now, double retention) {
    bool moved = false;
    // Only the carried buckets at the front are candidates to move.
    for (std::size_t index = 0; index < carried; ++index) {
        if (buckets[index].at > runStart) {
            buckets[index].at = buckets[index].at.adding(-step);
            moved = true;
        }
    }
    // Without a move the stored order stays, unsorted restored lists included.
    if (moved) {
        std::stable_sort(buckets.begin(), buckets.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
        std::vector<UsageLedger::Bucket> merged;
        for (auto& bucket : buckets) {
            if (merged.empty() || merged.back().at != bucket.at) {
                merged.push_back(std::move(bucket));
                continue;
            }
            for (const auto& [app, bytes] : bucket.usage) {
                auto& sum = merged.back().usage[app];
                sum = Numeric::saturatingAdd(sum, bytes);
            }
            for (const auto& [app, pids] : bucket.pids) {
                merged.back().pids[app].insert(pids.begin(), pids.end());
            }
        }
        buckets = std::move(merged);
    }
    // Pruning runs whether or not anything moved.
    std::erase_if(buckets, [&](const auto& bucket) { return bucket.at < now.adding(-retention); });
    return buckets;
}

// "ledger.json" as the JSON document encoder writes it, key by key.
std::string documentText(const UsageLedger::Snapshot& snapshot) {
    // Each bucket gets its keys in the order at, usage, pids, with no interface key, and the
    // library's dump sets the escaping and number form the ledger must match.
    Json::Ordered list = Json::Ordered::array();
    for (const auto& bucket : snapshot.buckets) {
        Json::Ordered usage = Json::Ordered::object();
        for (const auto& [app, bytes] : bucket.usage) {
            usage[app] = bytes;
        }
        Json::Ordered pids = Json::Ordered::object();
        for (const auto& [app, set] : bucket.pids) {
            pids[app] = Json::Ordered(set);
        }
        list.push_back(Json::Ordered{{"at", Json::finite(bucket.at.secondsSince2001())},
                                     {"usage", std::move(usage)},
                                     {"pids", std::move(pids)}});
    }
    return Json::dump(Json::Ordered{{"buckets", std::move(list)}});
}

// Many ledgers driven at random through every kind of change, the clock sometimes going back:
// every window's totals always equal the walk over the buckets, and the saved text is the
// document encoder's. What the last run kept is pruned and settled as the model says.
TEST_F(UsageLedgerTests, WindowTotalsAlwaysEqualTheSumOfTheirBuckets) {
    // A fixed seed makes every round repeat exactly.
    std::mt19937_64 random(20240315);
    const auto below = [&random](std::uint64_t limit) { return random() % limit; };
    const std::vector<std::string> apps{"Safari", "curl", "Mail", "Music", "zoom.us"};
    for (std::int32_t pid = 300; pid < 310; ++pid) {
        // Pids 300 to 309 get /opt/<app>, with the app chosen by pid % 5. Each app therefore has
        // two pids, and its label is the last path component.
        processes.emplace(pid, ProcessEntry(pid, 501, "/opt/" + apps[pid % apps.size()], pid));
    }
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each round starts empty, with a retention of 1 to 90 minutes.
        UsageLedger ledger(60.0 * static_cast<double>(1 + below(90)), 5, CountDirection::both);
        double now = 0;
        std::map<std::string, std::uint64_t> counters;
        // The buckets restored last, first in the ledger, until they are settled.
        std::size_t carried = 0;
        for (int step = 0; step < 120; ++step) {
            // Out of 100: 70 ingest, 10 clear, 8 retention change, 6 restore, 1 settle, 1 move
            // back, 2 baseline reset and 2 full reset.
            const auto choice = below(100);
            if (choice < 70) {
                // Mostly on time, sometimes a jump ahead or back.
                now += choice < 60 ? 5.0 : static_cast<double>(below(4000)) - 2000.0;
                std::vector<ConnectionSample> samples;
                for (int i = 0; i < 4; ++i) {
                    const auto pid = static_cast<std::int32_t>(300 + below(10));
                    const std::string key(1, static_cast<char>('a' + below(6)));
                    // Connection texts a to f are shared across pids, while each pid keeps its own
                    // counter for each text. So one connection can appear with different counters
                    // in the same call.
                    auto& counter = counters[std::to_string(pid) + key];
                    // One time in five the counter grows by a third of the largest value. Unsigned
                    // addition wraps, so it can come out lower and read as a new connection. The
                    // outgoing counter is drawn fresh each time and often drops.
                    counter += below(5) == 0 ? u64max / 3 : below(100'000);
                    samples.push_back(sample(pid, key, counter, below(1000)));
                }
                ingest(ledger, now, samples);
            } else if (choice < 80) {
                ledger.clear(apps[below(apps.size())]);
            } else if (choice < 88) {
                ledger.setRetention(60.0 * static_cast<double>(1 + below(90)), Date(now));
            } else if (choice < 94) {
                // A saved ledger with buckets in any order, some ahead of the clock, empty ones
                // and pids without bytes.
                UsageLedger::Snapshot saved;
                for (int b = 0; b < 30; ++b) {
                    UsageLedger::Bucket bucket{
                        Date(now + 1000.0 - static_cast<double>(below(3000))), {}, {}};
                    for (const auto& app : apps) {
                        if (below(3) == 0) {
                            bucket.usage[app] = below(4) == 0 ? 0 : below(1'000'000);
                        }
                        if (below(3) == 0) {
                            bucket.pids[app] = {static_cast<std::int32_t>(below(5)), 7};
                        }
                    }
                    saved.buckets.push_back(std::move(bucket));
                }
                if (below(2) == 0) {
                    std::sort(saved.buckets.begin(), saved.buckets.end(),
                              [](const auto& a, const auto& b) { return a.at < b.at; });
                }
                ledger.restore(saved);
                if (below(2) == 0) {
                    ledger.pruneCarried();
                    // The model drops the buckets more than the retention before the last one in
                    // the saved list.
                    const Date oldest = saved.buckets.back().at.adding(-ledger.retentionSeconds());
                    std::erase_if(saved.buckets,
                                  [oldest](const auto& bucket) { return bucket.at < oldest; });
                }
                // restore must take the saved buckets exactly, order included.
                ASSERT_EQ(ledger.snapshot().buckets, saved.buckets) << "step " << step;
                carried = saved.buckets.size();
            } else if (choice < 95) {
                // As the engine settles: the step takes the latest carried time, the ledger's or
                // a later one kept elsewhere, to the start.
                const Date runStart(now - static_cast<double>(below(1500)));
                const auto newest = ledger.carriedNewest();
                // The step covers the distance from the start to the carried newest, never below
                // zero, and half the time adds up to 499 s more.
                const double back = std::max(0.0, newest ? newest->secondsSince(runStart) : 0.0) +
                                    static_cast<double>(below(2) * below(500));
                const auto expected = settledBuckets(ledger.snapshot().buckets, carried, runStart,
                                                     back, Date(now), ledger.retentionSeconds());
                ledger.settleCarried(runStart, back, Date(now));
                ASSERT_EQ(ledger.snapshot().buckets, expected) << "step " << step;
                // Settled buckets are ordinary ones from here on.
                carried = 0;
            } else if (choice < 96) {
                ledger.moveBack(static_cast<double>(below(1000)));
            } else if (choice < 98) {
                ledger.resetBaseline();
            } else {
                ledger.resetAll();
                carried = 0;
            }
            // After every step the image's text must equal the encoder's rendering of the
            // snapshot.
            ASSERT_EQ(ledger.image().encode(), documentText(ledger.snapshot())) << "step " << step;
            for (const double window : {0.0, 5.0, 60.0, 300.0, 3600.0, 1e9}) {
                // Reading at now, 7.5 s ahead and 400 s behind puts future and carried buckets on
                // both sides of the reading time.
                for (const double offset : {0.0, 7.5, -400.0}) {
                    const Date at(now + offset);
                    const auto expected = bucketWalk(ledger, window, at, carried);
                    ASSERT_EQ(ledger.totals(window, at), expected)
                        << "step " << step << " window " << window << " offset " << offset;
                    // largest is the first of the sorted totals, and it is absent when they are
                    // empty.
                    const auto largest = ledger.largest(window, at);
                    ASSERT_EQ(largest.has_value(), !expected.empty());
                    if (largest) {
                        ASSERT_EQ(largest->first, expected.front().app);
                        ASSERT_EQ(largest->second, expected.front().bytes);
                    }
                    for (const auto& app : apps) {
                        const auto found = std::find_if(
                            expected.begin(), expected.end(),
                            [&app](const AppUsage& usage) { return usage.app == app; });
                        // total gives 0 for an app without an entry.
                        ASSERT_EQ(ledger.total(app, window, at),
                                  found == expected.end() ? 0 : found->bytes);
                    }
                }
            }
        }
    }
}

TEST(UsageLedgerSnapshotTests, DecodingIsStrict) {
    struct Case {
        const char* name;
        const char* json;
        bool accepted;
    };
    // Unknown keys and extreme values are accepted. A missing or null field, a wrong type, a
    // negative or fractional byte count, a number beyond UInt64, Int32 or a double, or malformed
    // text is rejected, and one bad bucket rejects the whole snapshot.
    const std::vector<Case> cases = {
        {"no buckets", R"({"buckets":[]})", true},
        {"unknown keys", R"({"v":1,"buckets":[{"at":1,"usage":{},"pids":{},"x":0}]})", true},
        {"largest values",
         R"({"buckets":[{"at":-5.5,"usage":{"a":18446744073709551615},"pids":{"a":[-2147483648,2147483647]}}]})",
         true},
        {"buckets missing", R"({})", false},
        {"buckets null", R"({"buckets":null})", false},
        {"buckets not a list", R"({"buckets":{}})", false},
        {"bucket not an object", R"({"buckets":[1]})", false},
        {"pids missing", R"({"buckets":[{"at":1,"usage":{}}]})", false},
        {"usage missing", R"({"buckets":[{"at":1,"pids":{}}]})", false},
        {"at missing", R"({"buckets":[{"usage":{},"pids":{}}]})", false},
        {"at as text", R"({"buckets":[{"at":"1","usage":{},"pids":{}}]})", false},
        {"at beyond a double", R"({"buckets":[{"at":1e400,"usage":{},"pids":{}}]})", false},
        {"negative bytes", R"({"buckets":[{"at":1,"usage":{"a":-1},"pids":{}}]})", false},
        {"fractional bytes", R"({"buckets":[{"at":1,"usage":{"a":1.5},"pids":{}}]})", false},
        {"bytes beyond UInt64",
         R"({"buckets":[{"at":1,"usage":{"a":18446744073709551616},"pids":{}}]})", false},
        {"bytes null", R"({"buckets":[{"at":1,"usage":{"a":null},"pids":{}}]})", false},
        {"pid beyond Int32", R"({"buckets":[{"at":1,"usage":{},"pids":{"a":[2147483648]}}]})",
         false},
        {"pids not a list", R"({"buckets":[{"at":1,"usage":{},"pids":{"a":5}}]})", false},
        {"one bad bucket rejects all",
         R"({"buckets":[{"at":1,"usage":{},"pids":{}},{"at":2,"usage":{}}]})", false},
        {"top level not an object", R"([])", false},
        {"not JSON", "{", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsageLedger::Snapshot::decode(c.json).has_value(), c.accepted) << c.name;
    }
}

TEST(UsageLedgerSnapshotTests, TheTextIsTheDocumentEncodersForAnyLabelAndTime) {
    UsageLedger::Snapshot snapshot;
    // The labels include characters JSON must escape, non-ASCII bytes and the empty string. The
    // stamps are negative, huge and fractional.
    snapshot.buckets.push_back({Date(-0.5),
                                {{"quote\"back\\slash", 1}, {"\x01tab\t", 0}},
                                {{"\x01tab\t", {-3, 2147483647}}, {"ghost", {}}}});
    snapshot.buckets.push_back({Date(1e300), {{"caf\xc3\xa9 \xe4\xb8\xad", u64max}}, {}});
    snapshot.buckets.push_back({Date(7), {{"bad \xff\xfe utf-8", 5}}, {{"", {1}}}});
    snapshot.buckets.push_back({Date(3.25), {}, {}});
    EXPECT_EQ(snapshot.encode(), documentText(snapshot));
    // Restoring with an infinite retention and taking an image must keep every label and stamp,
    // and give the same text.
    UsageLedger ledger(std::numeric_limits<double>::infinity(), 5, CountDirection::both);
    ledger.restore(snapshot);
    EXPECT_EQ(ledger.image().encode(), documentText(snapshot));
}

TEST_F(UsageLedgerTests, AnImageKeepsTheBucketsOfItsMomentWhateverTheLedgerDoesNext) {
    UsageLedger ledger(60, 5, CountDirection::both);
    ingest(ledger, 0, {sample(100, "a", 0, 0), sample(200, "b", 0, 0)});
    ingest(ledger, 5, {sample(100, "a", 10, 0), sample(200, "b", 50, 0)});
    // The image is taken here. Clearing, counting, a 1 s retention and a full reset afterwards
    // must all leave its text as it was.
    const LedgerImage image = ledger.image();
    const std::string text = documentText(ledger.snapshot());

    ledger.clear("Safari");
    ingest(ledger, 10, {sample(100, "a", 30, 0), sample(200, "b", 70, 0)});
    ledger.setRetention(1, Date(10));
    EXPECT_EQ(image.encode(), text);
    ledger.resetAll();
    EXPECT_EQ(image.encode(), text);
}

TEST(UsageLedgerSnapshotTests, ContentIsTakenAsStored) {
    const auto snapshot = UsageLedger::Snapshot::decode(
        R"({"buckets":[{"at":20,"usage":{"a":5},"pids":{"a":[3,1,3],"ghost":[9]}},)"
        R"({"at":10,"usage":{"b":7},"pids":{}}]})");
    ASSERT_TRUE(snapshot);
    UsageLedger ledger(3600, 5, CountDirection::both);
    ledger.restore(*snapshot);
    // Buckets keep their stored order, 20 before 10. The pid list [3,1,3] becomes the set {1, 3}.
    EXPECT_EQ(ledger.snapshot(), *snapshot) << "order and the pids-only entry stay";
    // The pids-only app has no bytes, so it gets no total. The app without a pid entry totals with
    // an empty pid set.
    EXPECT_THAT(ledger.totals(3600, Date(30)),
                ElementsAre(AppUsage{"b", 7, {}}, AppUsage{"a", 5, {1, 3}}));
}

TEST(CountDirectionTests, RawValuesConvertBothWaysExactly) {
    // Every direction survives the round trip through its raw text.
    for (const auto direction : allCountDirections) {
        EXPECT_EQ(countDirectionFromRawValue(rawValue(direction)), direction);
    }
    EXPECT_EQ(rawValue(CountDirection::incoming), "incoming");
    // Matching is exact, so a capitalised name gives nullopt, as does the empty string.
    EXPECT_EQ(countDirectionFromRawValue("Both"), std::nullopt);
    EXPECT_EQ(countDirectionFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace tollward

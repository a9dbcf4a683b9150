/*
 * Tests for EnforcementHistory, a list of per-app records that are either enforcements or asks,
 * kept together with the time of the last notice for each app. Counts, byte sums and the
 * repeat-offender check look back six hours from a given clock, and a notice may go out at most
 * once an hour per app. record() prunes what has fallen out of those windows. Records carried over
 * from the last run wait until settleCarried moves them, pruning spares them, and pruneCarried
 * drops what that run would itself have pruned. Each test fills `records` and `lastNoticeAt`
 * directly, or through record/markNoticed, and then asks questions at a chosen clock.
 */
#include "TollwardCore/Storage/EnforcementHistory.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace tollward {
namespace {

using Kind = EnforcementHistory::Kind;
using Record = EnforcementHistory::Record;

// A fixed reference time; every other time in these tests is an offset from it in seconds.
const Date historyNow(800000000.0);

// An enforcement record with a terminate action and a "1h" rule label; the loop-breaker field is
// left empty, as record() leaves it when passed false.
Record enforced(const std::string& app, Date at, std::uint64_t bytes = 100) {
    return Record{app, at, bytes, EnforcementAction::terminate, "1h", std::nullopt, Kind::enforced};
}

// An ask carries neither an action nor a rule label.
Record asked(const std::string& app, Date at, std::uint64_t bytes = 300000) {
    return Record{app, at, bytes, std::nullopt, std::nullopt, std::nullopt, Kind::asked};
}

TEST(EnforcementHistoryTests, WindowIncludesItsOldestEdge) {
    EnforcementHistory history;
    // Six hours is 21600 s: the record 21600.001 s old falls outside the window and the one
    // exactly 21600 s old is inside. So Mail counts 2 enforcements with 10 + 100 = 110 bytes;
    // Safari's record and Mail's ask are kept apart.
    history.records = {enforced("Mail", historyNow.adding(-21600.001), 1),
                       enforced("Mail", historyNow.adding(-21600), 10),
                       enforced("Mail", historyNow, 100), enforced("Safari", historyNow, 1000),
                       asked("Mail", historyNow, 5000)};
    EXPECT_EQ(history.count("Mail", historyNow), 2u);
    EXPECT_EQ(history.wastedBytes("Mail", historyNow), 110u);
    EXPECT_EQ(history.askCount("Mail", historyNow), 1u);
    EXPECT_EQ(history.askedBytes("Mail", historyNow), 5000u);
    EXPECT_EQ(history.count("mail", historyNow), 0u);  // labels compare exactly
    // Once the clock moves 0.002 s on, the 21600 s record is 21600.002 s old and leaves the
    // window, so only the record at historyNow remains.
    EXPECT_EQ(history.count("Mail", historyNow.adding(0.002)), 1u);
}

TEST(EnforcementHistoryTests, RepeatOffenderAndLastRecord) {
    EnforcementHistory history;
    // With no records at all, lastRecord gives an empty optional.
    EXPECT_FALSE(history.lastRecord("Mail", historyNow));
    history.record("Mail", 10, historyNow.adding(-5 * 3600.0), EnforcementAction::terminate, "1h",
                   false, Kind::enforced);
    history.record("Mail", 99, historyNow.adding(-3000), std::nullopt, std::nullopt, false,
                   Kind::asked);
    // A single enforcement is not enough, and the ask in between adds nothing toward repeat
    // offending.
    EXPECT_FALSE(history.isRepeatOffender("Mail", historyNow));
    history.record("Mail", 20, historyNow.adding(-3600), EnforcementAction::kill, "15min", false,
                   Kind::enforced);
    EXPECT_TRUE(history.isRepeatOffender("Mail", historyNow));
    EXPECT_EQ(history.count("Mail", historyNow), 2u);
    // lastRecord skips the newer ask at -3000 and returns the newest enforcement. A false loop
    // breaker comes back as an empty optional.
    EXPECT_EQ(history.lastRecord("Mail", historyNow),
              (Record{"Mail", historyNow.adding(-3600), 20, EnforcementAction::kill, "15min",
                      std::nullopt, Kind::enforced}));
    // Two hours on, the five-hour-old record has left the window.
    EXPECT_FALSE(history.isRepeatOffender("Mail", historyNow.adding(7200)));
}

TEST(EnforcementHistoryTests, AsksWithinAnInterval) {
    EnforcementHistory history;
    history.records = {asked("Zoom", historyNow.adding(-22000)),
                       asked("Zoom", historyNow.adding(-4000)),
                       asked("Zoom", historyNow.adding(-3000)), asked("Zoom", historyNow)};
    // The one-hour interval takes the asks at -3000 and 0 and leaves out the one at -4000. An
    // interval of 1e9 s is clamped to six hours, so the ask at -22000 stays out and the count is
    // 3.
    EXPECT_EQ(history.askCount("Zoom", historyNow, 3600), 2u);
    EXPECT_EQ(history.askCount("Zoom", historyNow, 1e9), 3u);  // never beyond six hours
    EXPECT_EQ(history.askCount("Zoom", historyNow), 3u);
    // Asks never add to the enforcement count.
    EXPECT_EQ(history.count("Zoom", historyNow), 0u);
}

TEST(EnforcementHistoryTests, NoticeAtMostHourly) {
    EnforcementHistory history;
    // An app that has never been noticed may be sent a notice at once.
    EXPECT_TRUE(history.shouldSendNotice("Mail", historyNow));
    history.markNoticed("Mail", historyNow);
    EXPECT_FALSE(history.shouldSendNotice("Mail", historyNow.adding(3599)));
    // The hour is inclusive: 3599 s after the notice is too soon and 3600 s is enough. Safari has
    // its own timer.
    EXPECT_TRUE(history.shouldSendNotice("Mail", historyNow.adding(3600)));
    EXPECT_TRUE(history.shouldSendNotice("Safari", historyNow));
}

TEST(EnforcementHistoryTests, RecordingPrunesOldRecordsAndNoticeTimes) {
    EnforcementHistory history;
    history.records = {enforced("Mail", historyNow.adding(-21601)),
                       enforced("Mail", historyNow.adding(-21599))};
    history.lastNoticeAt = {{"Mail", historyNow.adding(-3601)},
                            {"Safari", historyNow.adding(-3599)}};
    // record() prunes against the time it is given. The record 21601 s old goes and the one 21599
    // s old stays. The notice 3601 s old goes and the one 3599 s old stays. The new record is
    // appended at the end.
    history.record("Zoom", 7, historyNow, std::nullopt, std::nullopt, false, Kind::asked);
    ASSERT_EQ(history.records.size(), 2u);
    EXPECT_EQ(history.records[0].at, historyNow.adding(-21599));
    EXPECT_EQ(history.records[1], (Record{"Zoom", historyNow, 7, std::nullopt, std::nullopt,
                                          std::nullopt, Kind::asked}));
    EXPECT_EQ(history.lastNoticeAt,
              (std::map<std::string, Date>{{"Safari", historyNow.adding(-3599)}}));
}

// What the last run kept waits for the clock to settle: later than the clock it counts and
// holds nothing, and neither a step of the clock nor pruning touches it; this run's does.
TEST(EnforcementHistoryTests, WhatWasCarriedOverMovesOnlyWhenSettled) {
    // The second record and the notice both lie 600 s later than the clock, as a run whose clock
    // was ahead would leave them.
    EnforcementHistory history;
    history.records = {enforced("Mail", historyNow.adding(-30000)),
                       enforced("Mail", historyNow.adding(600))};
    history.lastNoticeAt = {{"Mail", historyNow.adding(600)}};
    // Everything present now counts as carried over, and carriedNewest reports the latest carried
    // time.
    history.carryOver();
    EXPECT_EQ(history.carriedNewest(), historyNow.adding(600));
    // At historyNow the record at +600 is still in the future and the one at -30000 is beyond six
    // hours, so nothing counts. The notice in the future does not hold back a new one either.
    EXPECT_EQ(history.count("Mail", historyNow), 0u);
    EXPECT_TRUE(history.shouldSendNotice("Mail", historyNow));
    EXPECT_EQ(history.count("Mail", historyNow.adding(600)), 1u) << "once the clock reaches it";
    EXPECT_FALSE(history.shouldSendNotice("Mail", historyNow.adding(600)));

    // Pruning in record() leaves both carried records alone, even the one 30000 s old.
    history.record("Zoom", 7, historyNow, std::nullopt, std::nullopt, false, Kind::asked);
    // moveBack shifts only this run's record, from 0 to -100. The carried records and the carried
    // notice stay where they were.
    history.moveBack(100);
    ASSERT_EQ(history.records.size(), 3u) << "the record beyond six hours waits";
    EXPECT_EQ(history.records[0].at, historyNow.adding(-30000));
    EXPECT_EQ(history.records[1].at, historyNow.adding(600));
    EXPECT_EQ(history.records[2].at, historyNow.adding(-100));
    EXPECT_EQ(history.lastNoticeAt.at("Mail"), historyNow.adding(600));

    // The carried record and the notice at +600 move back by 1000 and land at -400, which is the
    // start passed in. The record at -30000 is no later than the start and stays. After this,
    // nothing counts as carried.
    history.settleCarried(historyNow.adding(-400), 1000);
    EXPECT_EQ(history.carriedNewest(), std::nullopt);
    EXPECT_EQ(history.records[0].at, historyNow.adding(-30000)) << "no later than the start";
    EXPECT_EQ(history.records[1].at, historyNow.adding(-400));
    EXPECT_EQ(history.lastNoticeAt.at("Mail"), historyNow.adding(-400));
    // Now inside the window, the settled record counts. Its notice, 400 s old, blocks another one
    // within the hour.
    EXPECT_EQ(history.count("Mail", historyNow), 1u);
    EXPECT_FALSE(history.shouldSendNotice("Mail", historyNow));
    // Once settled, the record moves with this run's records: -400 becomes -450.
    history.moveBack(50);
    EXPECT_EQ(history.records[1].at, historyNow.adding(-450));
}

// Once settled, only what was carried over later than this run's start moves back, the latest
// to the start; what lies no later is the last run's own, stamped by the clock this run still
// has, and stays. The records are in time order again.
TEST(EnforcementHistoryTests, SettlingMovesOnlyWhatWasCarriedLaterThanTheStart) {
    // The first record and the Mail notice come from a run whose clock was three hours ahead. The
    // others fall just before this run's start.
    const Date runStart = historyNow;
    EnforcementHistory history;
    // A run at the true time, then one whose clock was 3 hours behind.
    history.records = {asked("Zoom", runStart.adding(10800 - 600)),
                       asked("Zoom", runStart.adding(-600)), asked("Zoom", runStart.adding(-60))};
    history.lastNoticeAt = {{"Mail", runStart.adding(10800 - 600)},
                            {"Zoom", runStart.adding(-600)}};
    history.carryOver();
    // This run's own record comes after the start and is never carried.
    history.record("Zoom", 7, runStart.adding(60), std::nullopt, std::nullopt, false, Kind::asked);

    // Moving back by 10200 s takes the +10200 record and the Mail notice exactly to the start. The
    // records at -600 and -60 are no later than the start and keep their times.
    history.settleCarried(runStart, 10800 - 600);
    std::vector<Date> times;
    for (const Record& record : history.records) {
        times.push_back(record.at);
    }
    // The settled record now sorts between -60 and this run's +60 rather than staying first.
    EXPECT_EQ(times, (std::vector<Date>{runStart.adding(-600), runStart.adding(-60), runStart,
                                        runStart.adding(60)}));
    EXPECT_EQ(history.lastNoticeAt,
              (std::map<std::string, Date>{{"Mail", runStart}, {"Zoom", runStart.adding(-600)}}));
    // All four asks lie within the hour ending at +60.
    EXPECT_EQ(history.askCount("Zoom", runStart.adding(60), 3600), 4u);
}

// At the start what was carried over and the last run would itself have pruned goes: what left
// its window before that run's last record, the newest it stamped. A run before it, on a clock
// that was ahead, made a record later, which stays.
TEST(EnforcementHistoryTests, WhatTheLastRunWouldHavePrunedIsDroppedAtTheStart) {
    // The final record in the list is at `last`, while one record and one notice lie 20000 s
    // later, from a run whose clock was ahead.
    const Date last = historyNow;
    EnforcementHistory history;
    history.records = {enforced("Mail", last.adding(20000)), enforced("Mail", last.adding(-21601)),
                       enforced("Mail", last.adding(-21600)), asked("Zoom", last)};
    history.lastNoticeAt = {
        {"Mail", last.adding(-3601)}, {"Zoom", last.adding(-3600)}, {"Safari", last.adding(20000)}};
    history.carryOver();
    // The window is measured from the final record's time, not from the newest time at +20000. The
    // record 21601 s old is dropped and the one 21600 s old is kept. The notice 3601 s old is
    // dropped and the one 3600 s old is kept.
    history.pruneCarried();
    EXPECT_EQ(history.records,
              (std::vector<Record>{enforced("Mail", last.adding(20000)),
                                   enforced("Mail", last.adding(-21600)), asked("Zoom", last)}));
    EXPECT_EQ(history.lastNoticeAt, (std::map<std::string, Date>{{"Zoom", last.adding(-3600)},
                                                                 {"Safari", last.adding(20000)}}));
    // The +20000 record survives, so it is still the newest carried time.
    EXPECT_EQ(history.carriedNewest(), last.adding(20000));

    // What stays is still carried over; what this run records is not.
    history.record("Zoom", 7, last.adding(100), std::nullopt, std::nullopt, false, Kind::asked);
    // After moveBack, the carried ask at `last` has not moved and this run's ask goes from +100
    // back to `last`.
    history.moveBack(100);
    ASSERT_EQ(history.records.size(), 4u);
    EXPECT_EQ(history.records[2].at, last);
    EXPECT_EQ(history.records[3].at, last);
}

// Byte sums stop at the largest uint64_t instead of wrapping: (max - 1) + 5 and max + max both
// give max.
TEST(EnforcementHistoryTests, ByteSumsSaturate) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    EnforcementHistory history;
    history.records = {enforced("Mail", historyNow, largest - 1), enforced("Mail", historyNow, 5),
                       asked("Mail", historyNow, largest), asked("Mail", historyNow, largest)};
    EXPECT_EQ(history.wastedBytes("Mail", historyNow), largest);
    EXPECT_EQ(history.askedBytes("Mail", historyNow), largest);
}

// The expected text fixes the key order and shows that empty optional fields are left out. Times
// are written as doubles, so 101 becomes 101.0.
TEST(EnforcementHistoryTests, FileFormat) {
    EnforcementHistory history;
    // A true loop breaker is stored and written as "loopBreaker":true.
    history.record("Mail", 5, Date(100.5), EnforcementAction::suspend, "1h", true, Kind::enforced);
    history.record("Zoom", 6, Date(101), std::nullopt, std::nullopt, false, Kind::asked);
    history.markNoticed("Mail", Date(102));
    const std::string text = Json::dump(history.toJson());
    EXPECT_EQ(
        text,
        R"({"records":[{"app":"Mail","at":100.5,"bytes":5,"action":"suspend","ruleLabel":"1h",)"
        R"("loopBreaker":true,"kind":"enforced"},{"app":"Zoom","at":101.0,"bytes":6,"kind":"asked"}],)"
        R"("lastNoticeAt":{"Mail":102.0}})");
    // Reading the written text back yields an equal history.
    EXPECT_EQ(EnforcementHistory::fromJson(text), history);
}

// A record without "kind" reads as an enforcement, and a file without "lastNoticeAt" reads with an
// empty map.
TEST(EnforcementHistoryTests, ReadingOlderAndDamagedFiles) {
    const auto old =
        EnforcementHistory::fromJson(R"({"records":[{"app":"Mail","at":5,"bytes":9}]})");
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->lastNoticeAt.empty());
    EXPECT_EQ(old->records.at(0).effectiveKind(), Kind::enforced);
    EXPECT_EQ(old->count("Mail", Date(5)), 1u);
    // An empty object reads as an empty history.
    EXPECT_EQ(EnforcementHistory::fromJson("{}"), EnforcementHistory());

    // Each of these texts is rejected as a whole: a top-level array, an unknown kind, an action in
    // the wrong case, negative or missing bytes, a string time, a numeric loop breaker, records
    // given as an object, and a notice time that is not a number.
    for (const char* text : {
             R"([])",
             R"({"records":[{"app":"Mail","at":5,"bytes":9,"kind":"warned"}]})",
             R"({"records":[{"app":"Mail","at":5,"bytes":9,"action":"Suspend"}]})",
             R"({"records":[{"app":"Mail","at":5,"bytes":-1}]})",
             R"({"records":[{"app":"Mail","at":5}]})",
             R"({"records":[{"app":"Mail","at":"5","bytes":1}]})",
             R"({"records":[{"app":"Mail","at":5,"bytes":1,"loopBreaker":1}]})",
             R"({"records":{}})",
             R"({"records":[],"lastNoticeAt":{"Mail":"x"}})",
         }) {
        EXPECT_FALSE(EnforcementHistory::fromJson(text)) << text;
    }
}

}  // namespace
}  // namespace tollward

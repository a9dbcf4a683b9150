/*
 * Checks NetworkLog, which keeps at most capacity entries, returns them newest first from
 * snapshot, and takes records from several threads at once. It also checks how
 * NetworkLogEntry::make derives outcome, time and duration, that equality ignores the id, and that
 * services and actions round-trip through their raw names.
 */
#include "TollwardCore/Online/NetworkLog.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tollward {
namespace {

using Service = NetworkLogEntry::Service;
using Action = NetworkLogEntry::Action;
using Outcome = NetworkLogEntry::Outcome;

// Entries differ only in byte count, which serves as a marker of recording order.
NetworkLogEntry entry(std::int64_t bytes) {
    return NetworkLogEntry(Date(100), Service::update, Action::manifest, Outcome::status(200),
                           bytes, 0.5);
}

TEST(NetworkLogTests, KeepsTheNewestTwoHundredNewestFirst) {
    NetworkLog log;
    EXPECT_TRUE(log.snapshot().empty());
    // 201 records against a capacity of 200 drop the oldest, 0, so the newest (200) is first and 1
    // is last.
    for (std::int64_t index = 0; index < 201; ++index) {
        log.record(entry(index));
    }
    const auto entries = log.snapshot();
    ASSERT_EQ(entries.size(), NetworkLog::capacity);
    EXPECT_EQ(entries.front().responseBytes, 200);
    EXPECT_EQ(entries.back().responseBytes, 1);

    log.clear();
    EXPECT_TRUE(log.snapshot().empty());
    log.record(entry(7));
    ASSERT_EQ(log.snapshot().size(), 1u);
    EXPECT_EQ(log.snapshot().front().responseBytes, 7);
}

TEST(NetworkLogTests, RecordsFromManyThreadsStayWithinTheCap) {
    NetworkLog log;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        // Four threads with 300 records each make 1200, interleaved with snapshots; the final size
        // must be exactly capacity.
        threads.emplace_back([&log] {
            for (int index = 0; index < 300; ++index) {
                log.record(entry(index));
                (void)log.snapshot();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(log.snapshot().size(), NetworkLog::capacity);
}

TEST(NetworkLogTests, EntriesAreBuiltFromTheExchange) {
    const Date start(1000.0);
    // No response means a transport failure with no status code. at is the end time, and the
    // duration is 1002.5 − 1000 = 2.5.
    const auto failed = NetworkLogEntry::make(Service::explain, Action::explain, std::nullopt, 0,
                                              start, Date(1002.5));
    EXPECT_TRUE(failed.outcome.isTransportFailure());
    EXPECT_FALSE(failed.outcome.statusCode().has_value());
    EXPECT_EQ(failed.at, Date(1002.5));
    EXPECT_DOUBLE_EQ(failed.durationSeconds, 2.5);
    EXPECT_EQ(failed.responseBytes, 0);

    const auto answered =
        NetworkLogEntry::make(Service::update, Action::manifest,
                              HttpTransport::Response{503, 12, "busy"}, 12, start, Date(999.0));
    EXPECT_EQ(answered.outcome, Outcome::status(503));
    EXPECT_EQ(answered.responseBytes, 12);
    // A clock set back during the request gives a negative duration.
    EXPECT_DOUBLE_EQ(answered.durationSeconds, -1.0);

    const auto notHttp = NetworkLogEntry::make(
        Service::update, Action::manifest, HttpTransport::Response{0, 3, "abc"}, 3, start, start);
    // Status 0 still counts as an answered status, distinct from a transport failure.
    EXPECT_EQ(notHttp.outcome, Outcome::status(0));
    EXPECT_NE(notHttp.outcome, Outcome::transportFailure());
}

TEST(NetworkLogTests, EqualityIgnoresTheId) {
    const auto first = entry(5);
    const auto second = entry(5);
    // Each entry gets its own id, yet equality compares only the other fields.
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, entry(6));
    EXPECT_NE(Outcome::status(200), Outcome::status(404));

    // Every service and action maps to its raw name and back. A raw name of the other kind is not
    // accepted.
    for (const auto service : NetworkLogEntry::allServices) {
        EXPECT_EQ(NetworkLogEntry::serviceFromRawValue(NetworkLogEntry::rawValue(service)),
                  service);
    }
    for (const auto action : NetworkLogEntry::allActions) {
        EXPECT_EQ(NetworkLogEntry::actionFromRawValue(NetworkLogEntry::rawValue(action)), action);
    }
    EXPECT_EQ(NetworkLogEntry::rawValue(Service::update), "update");
    EXPECT_EQ(NetworkLogEntry::rawValue(Action::manifest), "manifest");
    EXPECT_FALSE(NetworkLogEntry::serviceFromRawValue("manifest").has_value());
    EXPECT_FALSE(NetworkLogEntry::actionFromRawValue("update").has_value());
}

}  // namespace
}  // namespace tollward

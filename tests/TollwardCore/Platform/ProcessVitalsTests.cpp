/*
 * Checks that status text in the /proc key-and-value form is turned into resident bytes, footprint
 * bytes and a thread count, and that malformed text yields no value. A live reading of this
 * process is checked as well. Its thread count must rise while an extra thread is held alive.
 */
#include "TollwardCore/Platform/ProcessVitals.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tollward {
namespace {

constexpr const char* statusText =
    "Name:\tTollwardCoreTe\n"
    "VmPeak:\t  300000 kB\n"
    "VmRSS:\t   20480 kB\n"
    "RssAnon:\t    8192 kB\n"
    "RssFile:\t   12288 kB\n"
    "Threads:\t7\n";

TEST(ProcessVitalsTests, ReadsResidentSizeFootprintAndThreads) {
    // Resident size comes from VmRSS: 20480 kB × 1024 = 20971520 bytes. Footprint comes from
    // RssAnon: 8192 kB × 1024 = 8388608 bytes. VmPeak and RssFile do not count.
    EXPECT_EQ(ProcessVitals::parseStatus(statusText),
              (ProcessMetrics{20480u * 1024, 8192u * 1024, 7}));
}

TEST(ProcessVitalsTests, FootprintFallsBackToResidentSize) {
    // With no RssAnon line, the footprint takes the resident figure: 100 kB gives 102400 bytes for
    // both.
    EXPECT_EQ(ProcessVitals::parseStatus("VmRSS:\t 100 kB\nThreads:\t2\n"),
              (ProcessMetrics{102400, 102400, 2}));
}

TEST(ProcessVitalsTests, MissingOrMalformedFiguresGiveNothing) {
    // Each text lacks a figure or spoils one: a unit other than kB, a negative size, a non-numeric
    // count, zero threads, a count of 2^32 that no 32-bit count holds, or a key with a suffix.
    const char* rejected[] = {
        "",
        "VmRSS:\t 100 kB\n",
        "Threads:\t2\n",
        "VmRSS:\t 100 MB\nThreads:\t2\n",
        "VmRSS:\t -100 kB\nThreads:\t2\n",
        "VmRSS:\t 100 kB\nThreads:\tmany\n",
        "VmRSS:\t 100 kB\nThreads:\t0\n",
        "VmRSS:\t 100 kB\nThreads:\t4294967296\n",
        "VmRSSx:\t 100 kB\nThreads:\t2\n",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(ProcessVitals::parseStatus(text).has_value()) << text;
    }
}

TEST(ProcessVitalsTests, MeasuresThisProcess) {
    const auto before = ProcessVitals::current();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(before->residentBytes, 0u);
    EXPECT_LE(before->footprintBytes, before->residentBytes);

    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    // The thread blocks until release is set, so it is still alive when the second reading is
    // taken.
    std::thread extra([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    });
    const auto during = ProcessVitals::current();
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    extra.join();
    ASSERT_TRUE(during.has_value());
    // GE rather than EQ, since other threads of the test runner may start or end between the two
    // readings.
    EXPECT_GE(during->threadCount, before->threadCount + 1);
}

}  // namespace
}  // namespace tollward

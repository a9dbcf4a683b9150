/*
 * Tests SuspendedApp, an entry for one paused app that holds its name, pids, bytes, pause time and
 * optional per-pid start identities, kept in step with the pids by index. id() joins the name and
 * the Unix time. start() and forget() work on the paired pid and identity lists, and secondsLeft()
 * counts down a pause across a list of entries.
 */
#include "TollwardCore/Enforcement/SuspendedApp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tollward {
namespace {

TEST(SuspendedAppTests, IdIsTheAppAndTheUnixTime) {
    EXPECT_EQ(SuspendedApp("Safari", {1}, 0, Date::fromUnixTime(100.5)).id(), "Safari-100.5");
    // Whole seconds still print with one decimal, and fractions such as .001 are kept, so entries
    // paused a thousandth of a second apart get different ids.
    EXPECT_EQ(SuspendedApp("Safari", {1}, 0, Date::fromUnixTime(100)).id(), "Safari-100.0");
    EXPECT_EQ(SuspendedApp("Zoom", {1}, 0, Date::fromUnixTime(1765700000.25)).id(),
              "Zoom-1765700000.25");
    EXPECT_NE(SuspendedApp("Zoom", {1}, 0, Date(10)).id(),
              SuspendedApp("Zoom", {1}, 0, Date(10.001)).id());
}

TEST(SuspendedAppTests, StoredIdentityOfAPid) {
    // starts pairs with pids by index: pid 5 at index 0 gives a, pid 6 at index 2 gives an empty
    // identity, and pid 7 at index 3 lies past the three identities.
    const SuspendedApp twice("A", {5, 5, 6, 7}, 0, Date(0), {"a", "b", ""});
    EXPECT_EQ(twice.start(5), "a");
    EXPECT_EQ(twice.start(6), "");
    EXPECT_EQ(twice.start(7), std::nullopt);  // beyond the identities
    EXPECT_EQ(twice.start(8), std::nullopt);
}

TEST(SuspendedAppTests, ForgettingPidsKeepsTheIdentitiesOfTheOthers) {
    SuspendedApp entry("A", {5, 6, 5, 7, 8}, 0, Date(0), {"a", "b", "c", ""});
    EXPECT_FALSE(entry.forget({9}));
    // Every copy of pid 5 leaves with its identity, a at index 0 and c at index 2; pid 8 at index
    // 4 had none. The result reports whether anything was removed.
    EXPECT_TRUE(entry.forget({5, 8}));
    EXPECT_EQ(entry.pids, (std::vector<std::int32_t>{6, 7}));
    EXPECT_EQ(entry.starts, (std::vector<std::string>{"b", ""}));
    // Written without identities: none appear.
    SuspendedApp old("A", {5, 6}, 0, Date(0));
    EXPECT_TRUE(old.forget({5}));
    EXPECT_EQ(old, SuspendedApp("A", {6}, 0, Date(0)));
}

TEST(SuspendedAppTests, SecondsLeftCountFromTheAppsLatestPause) {
    const std::vector<SuspendedApp> list{SuspendedApp("A", {1}, 0, Date(1000)),
                                         SuspendedApp("B", {2}, 0, Date(5000)),
                                         SuspendedApp("A", {3}, 0, Date(2000))};
    const struct {
        const char* name;
        const char* app;
        double now;
        std::int64_t expected;
    } cases[] = {
        {"just paused", "A", 2000, 1800},
        {"part of the way, rounded up", "A", 2100.5, 1700},
        {"the time is up", "A", 3800, 0},
        {"long past", "A", 90000, 0},
        {"a clock set back never lengthens the pause", "A", 10, 1800},
        {"another app's entry counts not", "B", 5000, 1800},
        {"no entry", "C", 2000, 0},
    };
    for (const auto& c : cases) {
        // Only A's latest pause, at 2000, counts. At 2100.5 the remaining 1699.5 seconds round up
        // to 1700, and the result always stays between 0 and the full 1800.
        EXPECT_EQ(SuspendedApp::secondsLeft(list, c.app, Date(c.now), 1800), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tollward

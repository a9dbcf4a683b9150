#include "TollwardCore/Enforcement/SuspendedApp.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <tuple>

#include "tests/support/ManualExecutor.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"

namespace tollward {
namespace {

const SystemToolPaths standInTools = SystemToolPaths::standIns("/opt/tollward-tools");

// Pids in `alive` pass the liveness test; only checked signals are expected, and recorded with
// what their check found.
class AlivePids final : public ProcessSignals {
public:
    std::set<std::int32_t> alive;
    std::vector<std::tuple<std::int32_t, int, bool>> checked;

    bool send(std::int32_t, int) override {
        ADD_FAILURE() << "a signal without a check";
        return false;
    }
    bool sendChecked(std::int32_t pid, int signo, const std::function<bool()>& isSame) override {
        const bool same = isSame();
        checked.emplace_back(pid, signo, same);
        return same;
    }
    bool isAlive(std::int32_t pid) override { return alive.contains(pid); }
    std::optional<std::int32_t> launchDetached(const std::string&,
                                               const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void endDetached(std::int32_t) override {}
};

class SuspendedAppTests : public ::testing::Test {
protected:
    void startTime(std::int32_t pid, const std::string& output) {
        ps.answer(standInTools.ps, {"-o", "lstart=", "-p", std::to_string(pid)}, output);
    }

    testing::ScriptedCommandRunner ps;
    AlivePids signals;
    testing::ManualExecutor executor;
    Enforcer enforcer{ps, signals, executor, standInTools};
};

TEST_F(SuspendedAppTests, IdIsTheAppAndTheUnixTime) {
    EXPECT_EQ(SuspendedApp("Safari", {1}, 0, Date::fromUnixTime(100.5)).id(), "Safari-100.5");
    EXPECT_EQ(SuspendedApp("Safari", {1}, 0, Date::fromUnixTime(100)).id(), "Safari-100.0");
    EXPECT_EQ(SuspendedApp("Zoom", {1}, 0, Date::fromUnixTime(1765700000.25)).id(),
              "Zoom-1765700000.25");
    EXPECT_NE(SuspendedApp("Zoom", {1}, 0, Date(10)).id(),
              SuspendedApp("Zoom", {1}, 0, Date(10.001)).id());
}

TEST_F(SuspendedAppTests, StoredIdentityOfAPid) {
    const SuspendedApp twice("A", {5, 5, 6, 7}, 0, Date(0), {"a", "b", ""});
    EXPECT_EQ(twice.start(5), "a");
    EXPECT_EQ(twice.start(6), "");
    EXPECT_EQ(twice.start(7), std::nullopt);  // beyond the identities
    EXPECT_EQ(twice.start(8), std::nullopt);
}

TEST_F(SuspendedAppTests, VerifiedLivePidsCompareStartTimes) {
    const SuspendedApp entry("Xcode", {812, 813, 814}, 9, Date(0),
                             {"Mon Apr  1 09:12:33 2024", "", "Mon Apr  1 09:12:34 2024"});
    signals.alive = {812, 813};
    startTime(812, "Mon Apr  1 09:12:33 2024\n");
    EXPECT_EQ(entry.verifiedLivePIDs(enforcer), (std::vector<std::int32_t>{812, 813}));

    startTime(812, "Tue Apr  2 10:00:00 2024\n");  // the pid was reused
    EXPECT_EQ(entry.verifiedLivePIDs(enforcer), (std::vector<std::int32_t>{813}));

    // An unreadable start time does not verify; an entry without identities trusts any live pid.
    const SuspendedApp unreadable("Xcode", {815}, 9, Date(0), {"x"});
    signals.alive = {815, 816};
    EXPECT_TRUE(unreadable.verifiedLivePIDs(enforcer).empty());
    EXPECT_EQ(SuspendedApp("Old", {815, 816, 817}, 0, Date(0)).verifiedLivePIDs(enforcer),
              (std::vector<std::int32_t>{815, 816}));
    EXPECT_TRUE(signals.checked.empty()) << "nothing is signalled while verifying";
}

TEST_F(SuspendedAppTests, FileFormat) {
    const std::vector<SuspendedApp> list{
        SuspendedApp("Safari", {812, 813}, 300000, Date(100.5), {"x", ""}),
        SuspendedApp("Zoom", {}, 0, Date(7))};
    const std::string text = Json::dump(SuspendedApp::toJson(list));
    EXPECT_EQ(text,
              R"([{"app":"Safari","pids":[812,813],"starts":["x",""],"bytes":300000,"at":100.5},)"
              R"({"app":"Zoom","pids":[],"starts":[],"bytes":0,"at":7.0}])");
    EXPECT_EQ(SuspendedApp::listFromJson(text), list);
    EXPECT_EQ(SuspendedApp::listFromJson("[]"), std::vector<SuspendedApp>{});
    EXPECT_EQ(SuspendedApp::listFromJson(R"([{"app":"A","pids":[1],"bytes":2,"at":3}])"),
              (std::vector<SuspendedApp>{SuspendedApp("A", {1}, 2, Date(3))}));

    for (const char* damaged : {
             R"({})",
             R"([{"app":"A","pids":[2147483648],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1.5],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"bytes":-2,"at":3}])",
             R"([{"app":"A","pids":[1],"at":3}])",
             R"([{"app":"A","bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"starts":[1],"bytes":2,"at":3}])",
             R"([{"app":1,"pids":[1],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"bytes":2,"at":3},5])",
         }) {
        EXPECT_FALSE(SuspendedApp::listFromJson(damaged)) << damaged;
    }
}

}  // namespace
}  // namespace tollward

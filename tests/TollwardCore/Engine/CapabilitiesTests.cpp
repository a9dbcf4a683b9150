/*
 * Tests how Capabilities derives sandboxing, traffic sampling and enforcement from the edition and
 * the environment, and the user-facing reason it gives when either is blocked.
 */
#include "TollwardCore/Engine/Capabilities.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <set>
#include <string>

namespace tollward {
namespace {

const std::string sandboxText =
    "App Store 版受系统沙盒限制，只能提醒，无法暂停或结束其他 App。需要自动处置请使用官网下载的 "
    "Pro 版。";
const std::string sandboxSamplingText =
    "沙盒版无法直接读取各 App 的流量，需要启用网络扩展后才能统计。";
const std::string nettopText = "读取流量数据失败：系统未返回 nettop 结果。";

// Builds a HasEnvironmentKey from a fixed key set, so detection can be tested without touching the
// process environment. The lambda owns its moved-in set, so it outlives the caller's argument.
Capabilities::HasEnvironmentKey environmentWith(std::set<std::string> keys) {
    return
        [keys = std::move(keys)](std::string_view key) { return keys.contains(std::string(key)); };
}

TEST(CapabilitiesTests, DetectionOverEditionAndSandbox) {
    struct Case {
        AppEdition edition;
        std::set<std::string> environment;
        bool sandboxed;
        bool canSampleTraffic;
        bool canEnforce;
        std::optional<std::string> samplingBlocked;
        std::optional<std::string> enforcementBlocked;
    };
    // Either APP_SANDBOX_CONTAINER_ID or FLATPAK_ID marks the process as sandboxed, which blocks
    // sampling and enforcement in both editions. An unsandboxed App Store edition still cannot
    // sample, and it gives the nettop failure text rather than the sandbox sampling text.
    const Case cases[] = {
        {AppEdition::pro, {}, false, true, true, std::nullopt, std::nullopt},
        {AppEdition::pro,
         {"APP_SANDBOX_CONTAINER_ID"},
         true,
         false,
         false,
         sandboxSamplingText,
         sandboxText},
        {AppEdition::pro, {"FLATPAK_ID"}, true, false, false, sandboxSamplingText, sandboxText},
        {AppEdition::appStore, {}, false, false, false, nettopText, sandboxText},
        {AppEdition::appStore,
         {"APP_SANDBOX_CONTAINER_ID", "FLATPAK_ID"},
         true,
         false,
         false,
         sandboxSamplingText,
         sandboxText},
        // Only the presence of the keys counts; other variables change nothing.
        {AppEdition::pro,
         {"HOME", "APP_SANDBOX_CONTAINER"},
         false,
         true,
         true,
         std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Labels each failure with the edition and the key count, since every case in the loop
        // otherwise reports the same source line.
        SCOPED_TRACE(::testing::Message() << AppEditions::rawValue(c.edition) << " with "
                                          << c.environment.size() << " keys");
        const auto detected = Capabilities::detect(c.edition, environmentWith(c.environment));
        EXPECT_EQ(detected.edition, c.edition);
        EXPECT_EQ(detected.sandboxed, c.sandboxed);
        EXPECT_EQ(detected.canSampleTraffic, c.canSampleTraffic);
        EXPECT_EQ(detected.canEnforce, c.canEnforce);
        EXPECT_EQ(detected.samplingBlockedReason(), c.samplingBlocked);
        EXPECT_EQ(detected.enforcementBlockedReason(), c.enforcementBlocked);
    }
}

TEST(CapabilitiesTests, AnEmptySandboxValueStillCountsAsSandboxed) {
    // Uses the real environment because the one-argument detect reads it. The variable is removed
    // before any expectation runs, so a failed check cannot leave it set for later tests.
    setenv("APP_SANDBOX_CONTAINER_ID", "", 1);
    const auto detected = Capabilities::detect(AppEdition::pro);
    unsetenv("APP_SANDBOX_CONTAINER_ID");
    EXPECT_TRUE(detected.sandboxed);
    EXPECT_FALSE(detected.canEnforce);
}

TEST(CapabilitiesTests, SteppingInDependsOnEditionAndSandboxOnly) {
    // These construct Capabilities directly from the edition and two flags, bypassing detection,
    // so canEnforce is checked against its inputs alone.
    EXPECT_TRUE(Capabilities(AppEdition::pro, false, false).canEnforce);
    EXPECT_FALSE(Capabilities(AppEdition::pro, true, true).canEnforce);
    EXPECT_FALSE(Capabilities(AppEdition::appStore, false, true).canEnforce);
    // An edition that cannot step in outside a sandbox has no reason of its own to give.
    EXPECT_EQ(Capabilities(AppEdition::pro, false, true).enforcementBlockedReason(), std::nullopt);
}

}  // namespace
}  // namespace tollward

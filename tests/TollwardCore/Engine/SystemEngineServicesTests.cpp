/*
 * Checks that SystemEngineServices builds the engine's dependencies from the running system. It
 * passes the given executor through by reference and takes the state directory, the tool paths,
 * the build version and the OS version from their usual sources. It leaves capabilities unset,
 * forwards the warning callback as the notifier, and supplies an update check and an explain
 * fetcher.
 */
#include "TollwardCore/Engine/SystemEngineServices.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Foundation/BuildVersion.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/support/ManualExecutor.hpp"

namespace tollward {
namespace {

TEST(SystemEngineServicesTests, TheProgramsDependencies) {
    testing::ManualExecutor executor;
    SystemEngineServices services(executor);
    int warnings = 0;
    const auto dependencies =
        services.dependencies([&warnings](const NotificationPlan&) { ++warnings; });

    EXPECT_EQ(&dependencies.executor, &executor);
    EXPECT_EQ(dependencies.stateDirectory, Persistence::directory());
    EXPECT_EQ(dependencies.tools.ps, SystemToolPaths::current().ps);
    // Left to detection, as the program always does.
    EXPECT_FALSE(dependencies.capabilities.has_value());
    // One call with an empty plan must reach the lambda exactly once, which shows the callback
    // given to dependencies() is the one installed as the notifier.
    dependencies.notifier(NotificationPlan{});
    EXPECT_EQ(warnings, 1);

    ASSERT_TRUE(dependencies.updateCheck.has_value());
    EXPECT_EQ(dependencies.updateCheck->currentVersion, BuildVersion::shortVersion);
    EXPECT_EQ(dependencies.updateCheck->systemVersion, OperatingSystem::version());
    ASSERT_TRUE(dependencies.explain.has_value());
    EXPECT_NE(dependencies.explain->fetcher, nullptr);
}

}  // namespace
}  // namespace tollward

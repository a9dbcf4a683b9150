/*
 * Builds the engine's dependency bundle over the runner, signals, clock and HTTP transport this
 * object holds as members, plus the caller's executor. The online parts are added only when the
 * build carries a version: one user agent, made from the build and system versions, is shared by
 * the update checker's manifest fetcher and the explanation fetcher, and both fetchers read
 * through the same transport and clock members.
 */
#include "TollwardCore/Engine/SystemEngineServices.hpp"

#include <memory>
#include <string>
#include <utility>

#include "TollwardCore/Foundation/BuildVersion.hpp"
#include "TollwardCore/Online/NetworkExplanationFetcher.hpp"
#include "TollwardCore/Online/NetworkLog.hpp"
#include "TollwardCore/Online/NetworkManifestFetcher.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

SystemEngineServices::SystemEngineServices(Executor& executor) : executor_(executor) {}

// Each call makes new fetchers over the same members, so calling twice yields two bundles that
// share the transport and clock.
EngineDependencies SystemEngineServices::dependencies(EngineDependencies::Notifier notifier) {
    EngineDependencies dependencies{
        .commands = commands_,
        .signals = signals_,
        .executor = executor_,
        .clock = clock_,
        .calendar = Calendar(),
        .stateDirectory = Persistence::directory(),
        .tools = SystemToolPaths::current(),
        .addressScan = TetherDetector::systemAddresses,
        .notifier = std::move(notifier),
        .capabilities = std::nullopt,
        .updateCheck = std::nullopt,
        .explain = std::nullopt,
    };
    // Both online features need the version they announce themselves with.
    const std::string version(BuildVersion::shortVersion);
    // With an empty build version, `updateCheck` and `explain` both stay nullopt, so the engine
    // gets neither online feature.
    if (version.empty()) {
        return dependencies;
    }
    const std::string systemVersion = OperatingSystem::version();
    // Computed once so both fetchers announce themselves identically.
    const std::string userAgent = UpdateChecker::userAgent(version, systemVersion);
    auto manifests = std::make_shared<const NetworkManifestFetcher>(transport_, clock_, userAgent,
                                                                    NetworkLog::shared());
    // The manifest URL is derived from the same version string as the user agent.
    dependencies.updateCheck =
        UpdateCheckContext{UpdateChecker(std::move(manifests), UpdateChecker::manifestURL(version)),
                           version, systemVersion};
    // Shares the transport, clock, user agent and shared network log with the manifest fetcher.
    dependencies.explain = ExplainContext{std::make_shared<const NetworkExplanationFetcher>(
        transport_, clock_, userAgent, NetworkExplanationFetcher::endpoint(),
        NetworkLog::shared())};
    return dependencies;
}

}  // namespace tollward

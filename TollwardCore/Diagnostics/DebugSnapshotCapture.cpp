#include "TollwardCore/Diagnostics/DebugSnapshot.hpp"
#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"
#include "TollwardCore/Platform/ProcessVitals.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

DebugSnapshot DebugSnapshot::capture(const EngineFacts& engine, std::string version,
                                     std::string osVersion) {
    return capture(engine, std::move(version), std::move(osVersion), Persistence::directory());
}

DebugSnapshot DebugSnapshot::capture(const EngineFacts& engine, std::string version,
                                     std::string osVersion,
                                     const std::filesystem::path& stateDirectory) {
    return DebugSnapshot{
        .compiledEdition = engine.compiledEdition,
        .renderedEdition = engine.renderedEdition,
        .version = std::move(version),
        .osVersion = std::move(osVersion),
        .stateDirectoryPath = stateDirectory.string(),
        .isolation = DebugStateTollward::isolationOf(stateDirectory),
        .files = StateDirectoryReport::scan(stateDirectory),
        .isRunning = engine.isRunning,
        .isMetered = engine.isMetered,
        .sampleInterval = engine.sampleInterval,
        .sampling = engine.sampling,
        .process = ProcessVitals::current(),
        .notifications = engine.notifications,
    };
}

}  // namespace tollward

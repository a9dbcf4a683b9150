/*
 * Assembles a debug snapshot in three steps. Engine facts are read from the running engine; the
 * default state directory comes from Persistence; the last overload adds that directory's path,
 * isolation and file listing, plus this process's own metrics. Because the steps are split, a
 * caller can supply facts or a directory directly instead of a live engine.
 */
#include "TollwardCore/Diagnostics/DebugSnapshot.hpp"
#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/ProcessVitals.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

// The compiled edition is the build's constant, while the rendered one comes from the engine's
// capabilities, so the two differ only when the engine presents another edition.
DebugSnapshot::EngineFacts DebugSnapshot::EngineFacts::of(const TollwardEngine& engine) {
    return EngineFacts{
        .compiledEdition = AppEditions::current,
        .renderedEdition = engine.capabilities().edition,
        .isRunning = engine.isRunning(),
        .isMetered = engine.status().isMetered,
        .sampleInterval = engine.settings().sampleInterval,
        .sampling = engine.sampling(),
        .notifications = engine.notificationCapability(),
    };
}

DebugSnapshot DebugSnapshot::capture(const TollwardEngine& engine, std::string version,
                                     std::string osVersion) {
    return capture(EngineFacts::of(engine), std::move(version), std::move(osVersion));
}

DebugSnapshot DebugSnapshot::capture(const EngineFacts& engine, std::string version,
                                     std::string osVersion) {
    // Uses the directory Persistence resolves now; isolationOf then compares it with the real one.
    return capture(engine, std::move(version), std::move(osVersion), Persistence::directory());
}

DebugSnapshot DebugSnapshot::capture(const EngineFacts& engine, std::string version,
                                     std::string osVersion,
                                     const std::filesystem::path& stateDirectory) {
    // The directory scan and the process metrics are taken at call time, so every call reads the
    // file system and the process state afresh.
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

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Diagnostics/DebugStateTollward.hpp"
#include "TollwardCore/Diagnostics/StateFileEntry.hpp"
#include "TollwardCore/Engine/AppEdition.hpp"
#include "TollwardCore/Platform/ProcessMetrics.hpp"
#include "TollwardCore/Sampling/SamplingDiagnostics.hpp"
#include "TollwardCore/Warnings/NotificationCapability.hpp"

namespace tollward {

class TollwardEngine;

// How the running program is set up and how healthy its sampling is, without any personal
// data: no app names, no network addresses, no per-app traffic.
struct DebugSnapshot {
    // What the capture reads from the engine (and the build's own edition).
    struct EngineFacts {
        // The edition this program was built as and the one it presents.
        AppEdition compiledEdition = AppEditions::current;
        AppEdition renderedEdition = AppEditions::current;
        bool isRunning = false;
        bool isMetered = false;
        // The setting, not the slower interval used off a metered route.
        double sampleInterval = 0.0;
        SamplingDiagnostics sampling;
        NotificationCapability notifications;

        // What the running engine says of itself; read on the main thread.
        [[nodiscard]] static EngineFacts of(const TollwardEngine& engine);
    };

    AppEdition compiledEdition = AppEditions::current;
    AppEdition renderedEdition = AppEditions::current;
    std::string version;
    std::string osVersion;
    std::string stateDirectoryPath;
    DebugStateTollward::Isolation isolation = DebugStateTollward::Isolation::realState();
    std::vector<StateFileEntry> files;
    bool isRunning = false;
    bool isMetered = false;
    double sampleInterval = 0.0;
    SamplingDiagnostics sampling;
    // Absent when the figures cannot be measured.
    std::optional<ProcessMetrics> process;
    NotificationCapability notifications;

    // The running engine's facts with what this process measures itself; on the main thread.
    [[nodiscard]] static DebugSnapshot capture(const TollwardEngine& engine, std::string version,
                                               std::string osVersion);
    // The engine's facts with what this process measures itself: its state directory, that
    // directory's isolation and files, and its memory and threads.
    [[nodiscard]] static DebugSnapshot capture(const EngineFacts& engine, std::string version,
                                               std::string osVersion);
    // The same for a given state directory.
    [[nodiscard]] static DebugSnapshot capture(const EngineFacts& engine, std::string version,
                                               std::string osVersion,
                                               const std::filesystem::path& stateDirectory);

    bool operator==(const DebugSnapshot&) const = default;
};

}  // namespace tollward

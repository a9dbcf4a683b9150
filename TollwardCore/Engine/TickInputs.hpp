#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/MeteredStatus.hpp"
#include "TollwardCore/Sampling/TetherDetector.hpp"
#include "TollwardCore/Storage/InterfaceCounter.hpp"

namespace tollward {

// What one sampling pass read from the system, handed whole from the background thread to the
// engine on the main thread.
struct TickInputs {
    // What a pass reads through. The runner is shared with the rest of the program and must
    // outlive every pass.
    struct Probes {
        CommandRunner& commands;
        SystemToolPaths tools;
        // Absent: no address is known, so no idle tether is found.
        TetherDetector::AddressScan addressScan;
    };

    MeteredStatus status;
    // Off a metered route: a phone tether beside the default route.
    std::optional<std::string> idleTether;
    // On a metered route: the route's interface counters, when they could be read. With no
    // route: those of the interface the baselines are held for.
    std::optional<InterfaceCounter> interfaceCounter;
    // The traffic snapshot; absent when the pass did not sample and held no baselines, this
    // edition cannot sample traffic, or the tool gave nothing.
    std::optional<std::string> nettopCSV;
    // The process listing; empty in the same cases, and when `ps` failed.
    std::string psOutput;
    // False only off a metered route while only metered routes are watched.
    bool sampled = false;
    // The tools the runner killed since the previous pass, oldest first.
    std::vector<std::string> timedOutCommands;

    // One pass, on the calling thread: the route check; on a metered route the interface
    // counters, else the idle-tether scan; then, unless the route is not watched, the traffic
    // snapshot and the process table (only where traffic can be sampled); and last the runner's
    // time-outs, so that a time-out of this very pass is reported with it. A failed route
    // lookup goes on with `previous`, the previous pass's verdict, where there is one; a flag
    // probe that fails on the route `lastRoute` was judged for, the verdict of the last pass
    // that found a route, keeps that. With no route at all and baselines held for
    // `heldInterface`, its counters, the traffic snapshot and the process table are read all
    // the same, so that the baselines can follow it.
    [[nodiscard]] static TickInputs collect(const Probes& probes, bool meteredOnly, bool canSample,
                                            const std::optional<MeteredStatus>& previous = {},
                                            const std::optional<MeteredStatus>& lastRoute = {},
                                            const std::string& heldInterface = {});
};

}  // namespace tollward

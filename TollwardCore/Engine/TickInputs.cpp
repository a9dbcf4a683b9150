/*
 * Reads one sampling pass through the probes' command runner. The route verdict picks between
 * interface counters and the tether scan, the watch mode and held interface pick whether traffic
 * is captured, and the runner's time-out list is drained last.
 */
#include "TollwardCore/Engine/TickInputs.hpp"

#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Sampling/MeteredNetwork.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"

namespace tollward {

TickInputs TickInputs::collect(const Probes& probes, bool meteredOnly, bool canSample,
                               const std::optional<MeteredStatus>& previous,
                               const std::optional<MeteredStatus>& lastRoute,
                               const std::string& heldInterface) {
    const auto& prefixes = MeteredNetwork::defaultHotspotGateways();
    TickInputs inputs;
    inputs.status =
        MeteredNetwork::current(probes.commands, prefixes, probes.tools, previous, lastRoute);
    // For example, with no metered route, no interface and `heldInterface` "en5", holding is true
    // and the counters of "en5" are read.
    const bool holding =
        !inputs.status.isMetered && inputs.status.interface.empty() && !heldInterface.empty();
    if (inputs.status.isMetered || holding) {
        inputs.interfaceCounter = InterfaceCounter::current(
            probes.commands, holding ? heldInterface : inputs.status.interface, probes.tools);
    }
    if (!inputs.status.isMetered) {
        // A missing scan function yields an empty address list rather than a call.
        const auto addresses = probes.addressScan ? probes.addressScan()
                                                  : std::vector<TetherDetector::InterfaceAddress>();
        inputs.idleTether =
            TetherDetector::idleTether(inputs.status.interface, addresses, prefixes);
    }
    // With `meteredOnly` true and no metered route, `sampled` is false; with `meteredOnly` false,
    // it is always true.
    inputs.sampled = inputs.status.isMetered || !meteredOnly;
    // When `canSample` is false, neither capture runs, so `nettopCSV` stays nullopt and `psOutput`
    // stays empty.
    if ((inputs.sampled || holding) && canSample) {
        inputs.nettopCSV =
            probes.commands.run(probes.tools.nettop, Shell::nettopArguments, Shell::nettopTimeout);
        inputs.psOutput = ProcessTable::capture(probes.commands, probes.tools);
    }
    // Drained after every command of the pass, so a time-out during this pass is included.
    inputs.timedOutCommands = probes.commands.drainTimeouts();
    return inputs;
}

}  // namespace tollward

/*
 * Builds the tether hint's detail sentence and its first button's label, naming the running system
 * through OperatingSystem::name.
 */
#include "TollwardUI/MenuBar/TetherHintRowModel.hpp"

#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward::TetherHintRowModel {

std::string detail(std::string_view interface, std::string_view activeInterface) {
    const std::string ready =
        std::string(interface) + " is ready, but " + std::string(OperatingSystem::name) + " is ";
    // With interface "X" and no active name, the result is "X is ready, but" followed by the
    // system name and "is sending traffic elsewhere.".
    if (activeInterface.empty()) {
        return ready + "sending traffic elsewhere.";
    }
    return ready + "still using " + std::string(activeInterface) + ".";
}

std::string_view firstButton(bool showsSteps) noexcept {
    return showsSteps ? "Open Network settings" : "How to fix";
}

}  // namespace tollward::TetherHintRowModel

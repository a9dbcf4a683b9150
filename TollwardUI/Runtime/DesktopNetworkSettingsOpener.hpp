#pragma once

#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"

namespace tollward {

// Starts the chosen settings program detached, so it outlives the panel and the program.
class DesktopNetworkSettingsOpener final : public NetworkSettingsOpener {
protected:
    bool start(const Command& command) override;
};

}  // namespace tollward

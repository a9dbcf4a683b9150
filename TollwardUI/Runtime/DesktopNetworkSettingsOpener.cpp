/*
 * Launches the chosen settings program with QProcess::startDetached, passing its arguments
 * directly.
 */
#include "TollwardUI/Runtime/DesktopNetworkSettingsOpener.hpp"

#include <QProcess>

namespace tollward {

bool DesktopNetworkSettingsOpener::start(const Command& command) {
    return QProcess::startDetached(command.program, command.arguments);
}

}  // namespace tollward

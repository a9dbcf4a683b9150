#pragma once

#include <map>
#include <string>
#include <string_view>

#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"

// The hardware-port names of the network interfaces, so that en5 can be shown as the port the
// user knows.
namespace tollward::InterfaceNames {

// BSD interface name (such as en0) → hardware-port name.
using Table = std::map<std::string, std::string>;

// Runs the tools' `networksetup -listallhardwareports`; a failed run gives an empty table.
[[nodiscard]] Table current(CommandRunner& runner,
                            const SystemToolPaths& tools = SystemToolPaths::current());

// The devices of `networksetup -listallhardwareports` output; a device's first port wins.
[[nodiscard]] Table parse(std::string_view networksetupOutput);

// The port name of the interface, or the interface name itself when the table has none.
[[nodiscard]] std::string display(const std::string& interface, const Table& table);

}  // namespace tollward::InterfaceNames

/*
 * Maps BSD interface names to hardware-port names from networksetup's listing. Each "Device:" line
 * is paired with the nearest "Hardware Port:" line above it.
 */
#include "TollwardCore/Sampling/InterfaceNames.hpp"

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::InterfaceNames {

namespace {

constexpr double toolTimeout = 4.0;

}  // namespace

Table current(CommandRunner& runner, const SystemToolPaths& tools) {
    const auto output = runner.run(tools.networksetup, {"-listallhardwareports"}, toolTimeout);
    if (!output) {
        return {};
    }
    return parse(*output);
}

Table parse(std::string_view networksetupOutput) {
    Table table;
    // Not cleared after use: a second device under one port line maps to the same port.
    std::string_view port;
    for (const std::string_view line : ToolText::splitDroppingEmpty(networksetupOutput, '\n')) {
        if (const auto name = ToolText::valueAfter(line, "Hardware Port:")) {
            port = *name;
        } else if (const auto device = ToolText::valueAfter(line, "Device:")) {
            // A device with an empty value, or one that comes before any port line, is skipped.
            // For a repeated device, emplace keeps the first port seen.
            if (!device->empty() && !port.empty()) {
                table.emplace(std::string(*device), std::string(port));
            }
        }
    }
    return table;
}

std::string display(const std::string& interface, const Table& table) {
    const auto found = table.find(interface);
    // An unknown interface falls back to its own name, so en5 without an entry shows as "en5".
    return found == table.end() ? interface : found->second;
}

}  // namespace tollward::InterfaceNames

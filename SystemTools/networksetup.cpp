// networksetup -listallhardwareports: the interfaces with a device behind them, under the kind
// of port they are.

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/NetworkInterface.hpp"
#include "SystemTools/Support/ToolText.hpp"

using namespace tollward::tools;

int main(int argc, char** argv) {
    if (!Arguments::are(Arguments::of(argc, argv), {"-listallhardwareports"})) {
        return Arguments::usage("networksetup -listallhardwareports");
    }
    // The listing opens with an empty line, and each port block ends with a blank line.
    std::string output = "\n";
    for (const auto& interface : NetworkInterface::all()) {
        // Interfaces with no port name have no device behind them and are left out.
        if (interface.portName.empty()) {
            continue;
        }
        output += "Hardware Port: " + interface.portName + "\n";
        output += "Device: " + ToolText::printable(interface.name) + "\n";
        // An interface without a hardware address shows "N/A".
        output += "Ethernet Address: " +
                  (interface.hardwareAddress.empty() ? "N/A" : interface.hardwareAddress) + "\n\n";
    }
    // The VLAN heading always closes the output, with no entries under it.
    output += "VLAN Configurations\n===================\n";
    return Arguments::print(output);
}

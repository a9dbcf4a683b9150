// netstat -ib -I <interface>: the link-level byte and packet counters of one interface, from
// /sys/class/net/<interface>/statistics.

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/NetworkInterface.hpp"
#include "SystemTools/Support/ToolText.hpp"

#include <net/if.h>

#include <cinttypes>
#include <cstdio>

using namespace tollward::tools;

// Exactly three arguments in the fixed order "-ib -I <name>" are accepted; any other shape,
// including a missing name, gets the usage text.
int main(int argc, char** argv) {
    const auto arguments = Arguments::of(argc, argv);
    if (arguments.size() != 3 || arguments[0] != "-ib" || arguments[1] != "-I") {
        return Arguments::usage("netstat -ib -I <interface>");
    }
    const auto interface = NetworkInterface::read(arguments[2]);
    // An unknown interface name gives no value, which ends the tool with the "does not exist"
    // failure.
    if (!interface) {
        return Arguments::fail("netstat: interface does not exist");
    }
    // A star marks an interface that is down.
    const std::string name =
        ToolText::printable(interface->name) + ((interface->flags & IFF_UP) != 0 ? "" : "*");
    // The interface index is shown in brackets, so index 2 prints as "<Link#2>".
    const std::string link = "<Link#" + std::to_string(interface->index) + ">";
    char row[512];
    // The widths pad each field to line up under the header below, and snprintf cuts the row to
    // the 512-byte buffer instead of writing past it.
    std::snprintf(row, sizeof row,
                  "%-10s %5u  %-11s %-17s %10" PRIu64 " %5" PRIu64 " %14" PRIu64 " %10" PRIu64
                  " %5" PRIu64 " %14" PRIu64 " %5" PRIu64 "\n",
                  name.c_str(), interface->mtu, link.c_str(), interface->hardwareAddress.c_str(),
                  interface->inPackets, interface->inErrors, interface->inBytes,
                  interface->outPackets, interface->outErrors, interface->outBytes,
                  interface->collisions);
    // The header is built after the row but printed first, so the output is always the header
    // followed by one row.
    std::string output =
        "Name         Mtu  Network     Address                Ipkts Ierrs         Ibytes      "
        "Opkts Oerrs         Obytes  Coll\n";
    output += row;
    return Arguments::print(output);
}

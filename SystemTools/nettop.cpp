// nettop -n -x -t external -J interface,bytes_in,bytes_out -L 1: one sample of every TCP
// connection a process holds, as comma-separated rows: a row per process (its short name and
// pid, with its totals) followed by a row per connection with the interface it runs over and
// the bytes received and sent on it so far.

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/ConnectionText.hpp"
#include "SystemTools/Support/InterfaceAddress.hpp"
#include "SystemTools/Support/ProcessInfo.hpp"
#include "SystemTools/Support/SocketOwners.hpp"
#include "SystemTools/Support/TcpSockets.hpp"
#include "SystemTools/Support/ToolText.hpp"

#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>

using namespace tollward::tools;

namespace {

// A connection to print: a socket, the process holding it and the interface it runs over.
struct Connection {
    std::int32_t pid = 0;
    const TcpSocket* socket = nullptr;
    std::string interface;
};

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::string interfaceName(std::uint32_t index) {
    char name[IF_NAMESIZE] = {};
    return if_indextoname(index, name) != nullptr ? std::string(name) : std::string();
}

bool sameAddress(const InterfaceAddress& address, int family,
                 const std::array<std::uint8_t, 16>& bytes) {
    const std::size_t length = family == AF_INET ? 4 : 16;
    return address.family == family &&
           std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length),
                      address.address.begin());
}

// The interface a connection runs over: the device it is bound to, else the one holding its
// local address (any 127.x address belongs to the loopback interface). Empty when unknown.
std::string interfaceOf(const TcpSocket& socket, const std::vector<InterfaceAddress>& addresses,
                        const std::string& loopback) {
    if (socket.interfaceIndex != 0) {
        return interfaceName(socket.interfaceIndex);
    }
    int family = socket.family;
    std::array<std::uint8_t, 16> local = socket.local;
    const bool mapped =
        family == AF_INET6 &&
        std::all_of(local.begin(), local.begin() + 10, [](auto b) { return b == 0; }) &&
        local[10] == 0xFF && local[11] == 0xFF;
    if (mapped) {
        family = AF_INET;
        std::copy(socket.local.begin() + 12, socket.local.end(), local.begin());
        std::fill(local.begin() + 4, local.end(), 0);
    }
    for (const auto& address : addresses) {
        if (sameAddress(address, family, local)) {
            return address.interface;
        }
    }
    if (family == AF_INET && local[0] == 127) {
        return loopback;
    }
    return {};
}

std::string timeOfDay() {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06ld", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<long>(now.tv_usec));
    return text;
}

// One row, "time,<name>,<interface>,<bytes in>,<bytes out>,"; appended in place, as there
// may be thousands.
void appendRow(std::string& output, std::string_view time, std::string_view name,
               std::string_view interface, std::uint64_t bytesIn, std::uint64_t bytesOut) {
    output.append(time).append(1, ',').append(name).append(1, ',').append(interface);
    output.append(1, ',').append(std::to_string(bytesIn)).append(1, ',');
    output.append(std::to_string(bytesOut)).append(",\n");
}

// The sockets a process holds that run over an interface, by process and then in the
// kernel's order. Kept flat: thousands of them are common.
std::vector<Connection> connectionsOf(const std::vector<TcpSocket>& sockets) {
    const auto owners = SocketOwners::of(sockets);
    const auto addresses = InterfaceAddress::all();
    std::string loopback = "lo";
    for (const auto& address : addresses) {
        if (address.family == AF_INET && address.address[0] == 127) {
            loopback = address.interface;
            break;
        }
    }
    std::vector<Connection> connections;
    connections.reserve(sockets.size());
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (owners[i] == 0) {
            continue;
        }
        std::string interface = interfaceOf(sockets[i], addresses, loopback);
        if (interface.empty()) {
            continue;  // its address is gone; nothing more can flow over it
        }
        connections.push_back({owners[i], &sockets[i], std::move(interface)});
    }
    std::sort(connections.begin(), connections.end(), [](const auto& a, const auto& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.socket < b.socket;
    });
    return connections;
}

// The row of one process, with its totals, followed by the rows of its connections.
void appendProcess(std::string& output, std::string_view time,
                   std::span<const Connection> connections) {
    const std::int32_t pid = connections.front().pid;
    const auto process = ProcessInfo::read(pid);
    const std::string name = process ? ToolText::csvField(process->name) : std::string("?");
    std::uint64_t totalIn = 0;
    std::uint64_t totalOut = 0;
    for (const auto& connection : connections) {
        totalIn = saturatingAdd(totalIn, connection.socket->bytesIn);
        totalOut = saturatingAdd(totalOut, connection.socket->bytesOut);
    }
    appendRow(output, time, name + "." + std::to_string(pid), "", totalIn, totalOut);
    for (const auto& [_, socket, interface] : connections) {
        const std::string scope =
            socket->interfaceIndex != 0 ? interfaceName(socket->interfaceIndex) : std::string();
        appendRow(output, time, ToolText::csvField(ConnectionText::format(*socket, scope)),
                  ToolText::csvField(interface), socket->bytesIn, socket->bytesOut);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!Arguments::are(Arguments::of(argc, argv), {"-n", "-x", "-t", "external", "-J",
                                                    "interface,bytes_in,bytes_out", "-L", "1"})) {
        return Arguments::usage("nettop -n -x -t external -J interface,bytes_in,bytes_out -L 1");
    }
    const auto sockets = TcpSockets::all();
    if (!sockets) {
        return Arguments::fail("nettop: socket diagnostics unavailable");
    }
    const auto connections = connectionsOf(*sockets);
    const std::string time = timeOfDay();
    std::string output;
    // At most two rows a connection, each well under 256 bytes. Generous, as the pages a
    // reservation leaves untouched cost nothing, while growing copies the text.
    output.reserve((2 * connections.size() + 1) * 256);
    output += "time,,interface,bytes_in,bytes_out,\n";
    for (auto first = connections.begin(); first != connections.end();) {
        const auto last = std::find_if(first, connections.end(),
                                       [&](const auto& other) { return other.pid != first->pid; });
        appendProcess(output, time, {first, last});
        first = last;
    }
    return Arguments::print(output);
}

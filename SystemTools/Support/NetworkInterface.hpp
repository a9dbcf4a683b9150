#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tollward::tools {

// One network interface as /sys/class/net describes it.
struct NetworkInterface {
    std::string name;
    std::uint32_t index = 0;
    std::uint32_t flags = 0;  // IFF_* as the kernel reports them, RUNNING included
    std::uint32_t mtu = 0;
    std::string hardwareAddress;  // empty when the interface has none (or only zeros)
    std::string portName;         // the kind of hardware port, empty for a virtual interface
    std::uint64_t inBytes = 0;
    std::uint64_t outBytes = 0;
    std::uint64_t inPackets = 0;
    std::uint64_t outPackets = 0;
    std::uint64_t inErrors = 0;
    std::uint64_t outErrors = 0;
    std::uint64_t collisions = 0;

    // A name the kernel could have given an interface: 1 to 15 bytes, not "." or "..", without
    // "/", ":" or white space. Only such a name is ever used in a path.
    [[nodiscard]] static bool isValidName(std::string_view name);

    // The interface of that name, or nothing when the name is invalid or no such interface exists.
    [[nodiscard]] static std::optional<NetworkInterface> read(std::string_view name);

    // Every interface, in the order of their indexes.
    [[nodiscard]] static std::vector<NetworkInterface> all();
};

}  // namespace tollward::tools

/*
 * Builds a description of each network interface from the files under /sys/class/net. read checks
 * the name before using it in a path, confirms the interface exists through its ifindex file, then
 * fills the fields one file at a time. A missing or unparsable numeric file reads as zero instead
 * of failing. all reads every directory entry this way and sorts the results by index.
 */
#include "SystemTools/Support/NetworkInterface.hpp"

#include "SystemTools/Support/ProcFile.hpp"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tollward::tools {

namespace {

const std::string sysClassNet = "/sys/class/net/";

template <typename Number>
Number readNumber(const std::string& path, int base = 10) {
    const auto text = ProcFile::readLine(path);
    if (!text) {
        return 0;
    }
    std::string_view digits = *text;
    // sysfs writes hex values such as flags with a 0x prefix, which from_chars does not accept.
    if (base == 16 && digits.starts_with("0x")) {
        digits.remove_prefix(2);
    }
    Number value{};
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Only a parse error gives zero; a value followed by other text keeps its leading number.
    return error == std::errc() ? value : Number{};
}

// RUNNING is not in the sysfs flags; the kernel reports it only through the ioctl.
std::uint32_t interfaceFlags(const std::string& name, const std::string& directory) {
    ifreq request{};
    // isValidName keeps the name shorter than IFNAMSIZ, so the copy fits and the zero-initialised
    // request supplies the terminator.
    std::memcpy(request.ifr_name, name.data(), name.size());
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        const bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        close(fd);
        if (ok) {
            // ifr_flags is a short; going through uint16_t keeps high flag bits from
            // sign-extending into the upper half.
            return static_cast<std::uint16_t>(request.ifr_flags);
        }
    }
    return readNumber<std::uint32_t>(directory + "flags", 16);
}

std::string devType(const std::string& directory) {
    const auto uevent = ProcFile::read(directory + "uevent");
    if (!uevent) {
        return {};
    }
    constexpr std::string_view key = "DEVTYPE=";
    const std::size_t at = uevent->find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + key.size();
    // With no line feed after the value, find gives npos and substr takes the rest of the text.
    return uevent->substr(start, uevent->find('\n', start) - start);
}

// Interfaces with a device behind them are hardware ports; virtual ones have none.
std::string hardwarePortName(const std::string& name, const std::string& directory) {
    std::error_code error;
    if (!std::filesystem::exists(directory + "device", error)) {
        return {};
    }
    const std::string type = devType(directory);
    // Wireless is tested first, so a USB Wi-Fi adapter reports Wi-Fi rather than USB Ethernet.
    if (type == "wlan" || std::filesystem::exists(directory + "wireless", error) ||
        std::filesystem::exists(directory + "phy80211", error)) {
        return "Wi-Fi";
    }
    if (type == "wwan") {
        return "Cellular";
    }
    if (type == "bluetooth" || name.starts_with("bnep")) {
        return "Bluetooth PAN";
    }
    const auto subsystem = std::filesystem::read_symlink(directory + "device/subsystem", error);
    if (!error && subsystem.filename() == "usb") {
        return "USB Ethernet";
    }
    return "Ethernet";
}

}  // namespace

bool NetworkInterface::isValidName(std::string_view name) {
    if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        // '\t' through '\r' covers tab, line feed, vertical tab, form feed and carriage return.
        return c == '/' || c == ':' || c == ' ' || (c >= '\t' && c <= '\r') || c == '\0';
    });
}

std::optional<NetworkInterface> NetworkInterface::read(std::string_view name) {
    if (!isValidName(name)) {
        return std::nullopt;
    }
    NetworkInterface interface;
    interface.name = std::string(name);
    const std::string directory = sysClassNet + interface.name + "/";
    // The presence of the ifindex file is what proves the interface exists; readNumber alone could
    // not tell a missing file from an index of zero.
    if (!ProcFile::readLine(directory + "ifindex")) {
        return std::nullopt;
    }
    interface.index = readNumber<std::uint32_t>(directory + "ifindex");
    interface.flags = interfaceFlags(interface.name, directory);
    interface.mtu = readNumber<std::uint32_t>(directory + "mtu");
    const auto address = ProcFile::readLine(directory + "address").value_or("");
    // An address of only zeros and colons, such as 00:00:00:00:00:00, or an empty one leaves
    // hardwareAddress empty.
    if (address.find_first_not_of("0:") != std::string::npos) {
        interface.hardwareAddress = address;
    }
    interface.portName = hardwarePortName(interface.name, directory);
    const std::string statistics = directory + "statistics/";
    interface.inBytes = readNumber<std::uint64_t>(statistics + "rx_bytes");
    interface.outBytes = readNumber<std::uint64_t>(statistics + "tx_bytes");
    interface.inPackets = readNumber<std::uint64_t>(statistics + "rx_packets");
    interface.outPackets = readNumber<std::uint64_t>(statistics + "tx_packets");
    interface.inErrors = readNumber<std::uint64_t>(statistics + "rx_errors");
    interface.outErrors = readNumber<std::uint64_t>(statistics + "tx_errors");
    interface.collisions = readNumber<std::uint64_t>(statistics + "collisions");
    return interface;
}

std::vector<NetworkInterface> NetworkInterface::all() {
    std::vector<NetworkInterface> interfaces;
    std::error_code error;
    // A missing directory sets error and gives an empty loop instead of throwing; entries whose
    // read fails are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(sysClassNet, error)) {
        if (auto interface = read(entry.path().filename().string())) {
            interfaces.push_back(std::move(*interface));
        }
    }
    std::sort(interfaces.begin(), interfaces.end(),
              [](const auto& a, const auto& b) { return a.index < b.index; });
    return interfaces;
}

}  // namespace tollward::tools

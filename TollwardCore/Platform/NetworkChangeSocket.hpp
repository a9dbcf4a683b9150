#pragma once

#include <cstdint>
#include <span>

namespace tollward {

// The kernel's word that the default route, a link or an address changed: a routing netlink
// socket joined to the link, address and route groups of this network namespace, which needs no
// privilege. The main
// loop watches its descriptor and drains it when it is readable.
class NetworkChangeSocket {
public:
    NetworkChangeSocket() = default;
    ~NetworkChangeSocket();
    NetworkChangeSocket(const NetworkChangeSocket&) = delete;
    NetworkChangeSocket& operator=(const NetworkChangeSocket&) = delete;
    NetworkChangeSocket(NetworkChangeSocket&&) = delete;
    NetworkChangeSocket& operator=(NetworkChangeSocket&&) = delete;

    // Opens the socket; false when it cannot be opened. Once.
    bool open();
    // What the main loop watches for reading; -1 until opened.
    [[nodiscard]] int descriptor() const noexcept { return descriptor_; }
    // Reads every message waiting, without blocking: true when the kernel told of a change of a
    // default route, a link or an address, or lost some of what it told because the queue was
    // full.
    bool drain();

    // Whether one datagram holds a message of a link or an address that came, went or changed,
    // or of a default route that came or went. What does not fit its length is not read.
    [[nodiscard]] static bool tellsOfChange(std::span<const std::uint8_t> datagram) noexcept;

private:
    int descriptor_ = -1;
};

}  // namespace tollward

// Sends "x" over one TCP connection at a steady rate until it is killed, reconnecting when the
// connection drops: the app that uses too much data in the tests of the whole program.
// Usage: TrafficSender <IPv4 address> <port> <bytes per second>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

int connectTo(const sockaddr_in& address) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return -1;
    }
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10)));
    if (::inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) {
        return 2;
    }
    const std::size_t rate = std::strtoull(argv[3], nullptr, 10);
    constexpr int slicesPerSecond = 10;
    const std::size_t slice = std::max<std::size_t>(rate / slicesPerSecond, 1);
    std::array<char, 65536> block{};
    block.fill('x');

    int socket = -1;
    for (;;) {
        if (socket < 0) {
            socket = connectTo(address);
        }
        if (socket >= 0) {
            std::size_t left = slice;
            while (left > 0) {
                const ssize_t sent =
                    ::send(socket, block.data(), std::min(left, block.size()), MSG_NOSIGNAL);
                if (sent < 0 && errno == EINTR) {
                    continue;
                }
                if (sent <= 0) {
                    ::close(socket);
                    socket = -1;
                    break;
                }
                left -= static_cast<std::size_t>(sent);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / slicesPerSecond));
    }
}

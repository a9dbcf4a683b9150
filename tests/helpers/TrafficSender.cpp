// Sends "x" over one TCP connection at a steady rate until it is killed, reconnecting when the
// connection drops: the app that uses too much data in the tests of the whole program. How it
// goes on, when given:
//   hand-over <bytes>  once it has sent that much, it forks and the parent ends: the child
//                      sends on over the connection it inherited, as a tool that goes to the
//                      background does
//   thread             a thread of its own connects and sends, and the main thread ends
// Usage: TrafficSender <IPv4 address> <port> <bytes per second> [hand-over <bytes> | thread]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>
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

// Sends `slice` bytes on the socket; false when the connection dropped.
bool sendSlice(int socket, std::size_t slice) {
    static const std::array<char, 65536> block = [] {
        std::array<char, 65536> filled{};
        filled.fill('x');
        return filled;
    }();
    std::size_t left = slice;
    while (left > 0) {
        const ssize_t sent =
            ::send(socket, block.data(), std::min(left, block.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        left -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Sends at `rate` bytes a second; after `handOverAfter` bytes (0: never) hands the connection
// to a child and ends.
[[noreturn]] void send(const sockaddr_in& address, std::size_t rate, std::size_t handOverAfter) {
    constexpr int slicesPerSecond = 10;
    const std::size_t slice = std::max<std::size_t>(rate / slicesPerSecond, 1);
    std::size_t sent = 0;
    int socket = -1;
    for (;;) {
        if (socket < 0) {
            socket = connectTo(address);
        }
        if (socket >= 0 && !sendSlice(socket, slice)) {
            ::close(socket);
            socket = -1;
        } else if (socket >= 0) {
            sent += slice;
        }
        if (handOverAfter > 0 && sent >= handOverAfter) {
            handOverAfter = 0;
            const pid_t child = ::fork();
            if (child != 0) {
                ::_exit(child > 0 ? 0 : 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / slicesPerSecond));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10)));
    if (::inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) {
        return 2;
    }
    const std::size_t rate = std::strtoull(argv[3], nullptr, 10);
    const std::string_view then = argc > 4 ? argv[4] : "";
    if (argc == 4) {
        send(address, rate, 0);
    }
    if (argc == 6 && then == "hand-over") {
        send(address, rate, std::max<std::size_t>(std::strtoull(argv[5], nullptr, 10), 1));
    }
    if (argc == 5 && then == "thread") {
        std::thread([address, rate] { send(address, rate, 0); }).detach();
        ::pthread_exit(nullptr);
    }
    return 2;
}

/*
 * Sets up a real TCP transfer on the loopback address between two forked children. The constructor
 * binds a listener to port 0 and reads back the port the kernel chose. It then forks the receiver,
 * which inherits the listener, and only if that fork worked forks the sender. The destructor kills
 * and reaps the sender first, then the receiver.
 */
#include "tests/support/LoopbackTransfer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tollward::testing {

namespace {

// The children only make system calls: the test process may have other threads.
[[noreturn]] void waitToBeKilled() {
    for (;;) {
        pause();
    }
}

pid_t startReceiver(int listener, std::vector<char>& buffer) {
    // A failed fork returns -1, which is handed back as is; stop ignores it.
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // The child's copy of buffer is reused for every read. The loop ends at end of stream or on
    // error, and a failed accept goes straight to waiting.
    const int fd = accept(listener, nullptr, nullptr);
    while (fd >= 0 && read(fd, buffer.data(), buffer.size()) > 0) {
    }
    waitToBeKilled();
}

pid_t startSender(const sockaddr_in& address, const std::vector<char>& data) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // An exiting sender stays a zombie until stop reaps it.
        _exit(1);
    }
    for (std::size_t sent = 0; sent < data.size();) {
        const ssize_t count = write(fd, data.data() + sent, data.size() - sent);
        if (count <= 0) {
            _exit(1);
        }
        sent += static_cast<std::size_t>(count);
    }
    waitToBeKilled();
}

void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

LoopbackTransfer::LoopbackTransfer(std::size_t size) {
    std::vector<char> data(size, 'x');
    std::vector<char> buffer(65536);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Binding with port 0 lets the kernel pick a free port, which getsockname then writes back
    // into address for the sender to connect to.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
        receiver_ = startReceiver(listener, buffer);
        if (receiver_ > 0) {
            sender_ = startSender(address, data);
        }
    }
    // Each child keeps its own copy of the listener, so closing it here drops only the parent's
    // copy.
    close(listener);
}

LoopbackTransfer::~LoopbackTransfer() {
    stop(sender_);
    stop(receiver_);
}

}  // namespace tollward::testing

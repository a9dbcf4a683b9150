#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tollward::testing {

// A TCP transfer of a known size on 127.0.0.1 between two processes the test starts: a
// receiver that reads everything and a sender that writes `size` bytes. Both then wait, with
// their connection open, until they are killed and reaped on destruction.
class LoopbackTransfer {
public:
    explicit LoopbackTransfer(std::size_t size);
    ~LoopbackTransfer();
    LoopbackTransfer(const LoopbackTransfer&) = delete;
    LoopbackTransfer& operator=(const LoopbackTransfer&) = delete;

    // False when the sockets or processes could not be set up.
    [[nodiscard]] bool started() const noexcept { return sender_ > 0 && receiver_ > 0; }
    [[nodiscard]] std::int32_t senderPid() const noexcept { return sender_; }
    [[nodiscard]] std::uint16_t port() const noexcept { return port_; }

private:
    pid_t sender_ = -1;
    pid_t receiver_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace tollward::testing

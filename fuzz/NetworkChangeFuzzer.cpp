// Arbitrary bytes as a datagram of the kernel's routing socket.
#include <cstddef>
#include <cstdint>

#include "TollwardCore/Platform/NetworkChangeSocket.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)tollward::NetworkChangeSocket::tellsOfChange({data, size});
    return 0;
}

#pragma once

#include <cstdint>
#include <string>

namespace tollward {

// One connection row of a traffic snapshot, with the byte totals as reported since it opened.
// The ledger matches a connection across snapshots by its text alone: the text names both ends
// of the socket, which stay the same whichever process holds it.
struct ConnectionSample {
    std::int32_t pid = 0;
    std::string connection;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;

    bool operator==(const ConnectionSample&) const = default;
};

}  // namespace tollward

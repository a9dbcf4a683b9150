#pragma once

#include <cstdint>
#include <string>

namespace tollward {

// One connection row of a traffic snapshot, with the byte totals as reported since it opened.
struct ConnectionSample {
    std::int32_t pid = 0;
    std::string connection;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;

    // "<pid>|<connection>": how the ledger matches a connection across snapshots. Two
    // connections of one process with the same text share a key.
    [[nodiscard]] std::string key() const;
    // The same key written into `buffer`, which keeps its storage from one call to the next.
    void writeKey(std::string& buffer) const;

    bool operator==(const ConnectionSample&) const = default;
};

}  // namespace tollward

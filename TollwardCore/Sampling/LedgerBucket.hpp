#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace tollward {

// What one bucket of the usage ledger counted: an entry per app, sorted by the app's label,
// naming the label and the list of pids by the numbers the ledger gave them. Never changed once
// made, so a save can read it on another thread while the ledger goes on. The bucket's time is
// kept beside it.
struct LedgerBucket {
    static constexpr std::uint32_t noPids = std::numeric_limits<std::uint32_t>::max();

    // Labels are numbered below this.
    static constexpr std::uint32_t labelLimit = 0x7fffffff;

    struct Entry {
        std::uint32_t label : 31;
        // Whether the bucket counts bytes for the app; a stored bucket may list pids alone.
        std::uint32_t counted : 1;
        std::uint32_t pids;  // noPids when the bucket lists none for the app
        std::uint64_t bytes;
    };

    std::vector<Entry> entries;
};

}  // namespace tollward

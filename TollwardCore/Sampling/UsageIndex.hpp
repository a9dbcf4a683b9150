#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "TollwardCore/Sampling/LedgerBucket.hpp"

namespace tollward {

// Running byte sums of each app over a row of numbered buckets, oldest first, so that the sum
// over the newest buckets from any one on takes a few lookups per app instead of a walk over
// every bucket. Buckets come in at the new end and leave at the old end, in order. Apps are
// named by the ledger's label numbers, pid lists by its list numbers.
class UsageIndex {
public:
    using PidLists = std::vector<std::vector<std::int32_t>>;

    // One app's sum over a window.
    struct Window {
        std::uint32_t label;
        std::uint32_t firstSequence;  // the oldest bucket of the window that counts the app
        std::uint64_t bytes;          // stopping at the largest value rather than wrapping
    };

    // Adds the bucket numbered `sequence`, above every number added before.
    void append(std::uint32_t sequence, const LedgerBucket& bucket, const PidLists& pidLists);
    // Takes out the oldest bucket, which must be the one numbered `sequence`.
    void dropOldest(std::uint32_t sequence, const LedgerBucket& bucket, const PidLists& pidLists);
    void remove(std::uint32_t label);
    void clear() noexcept { apps_.clear(); }

    // Every app counted in a bucket numbered `from` or later, in no particular order.
    [[nodiscard]] std::vector<Window> sums(std::uint32_t from) const;
    // The pids counted for the app in the buckets numbered `from` or later.
    [[nodiscard]] std::set<std::int32_t> pids(std::uint32_t label, std::uint32_t from) const;
    [[nodiscard]] std::uint64_t total(std::uint32_t label, std::uint32_t from) const;

private:
    // An app's bytes up to and including one bucket, added up beyond 64 bits so that sums can
    // be taken apart by subtraction.
    struct Appearance {
        std::uint32_t sequence = 0;
        std::uint32_t high = 0;
        std::uint64_t low = 0;

        void add(std::uint64_t bytes) noexcept;
        // The bytes from `earlier` to here, as 64 bits at most.
        [[nodiscard]] std::uint64_t since(const Appearance& earlier) const noexcept;
    };
    struct App {
        std::deque<Appearance> appearances;
        Appearance before;  // the bytes of the buckets that have left
        // pid → the newest bucket it was counted in.
        std::map<std::int32_t, std::uint32_t> lastSeen;

        // The first appearance in bucket `from` or later, or end.
        [[nodiscard]] std::deque<Appearance>::const_iterator firstFrom(std::uint32_t from) const;
        [[nodiscard]] std::uint64_t bytesFrom(std::deque<Appearance>::const_iterator first) const;
    };

    // By label number; an app without appearances is not in the index.
    std::vector<App> apps_;
};

}  // namespace tollward

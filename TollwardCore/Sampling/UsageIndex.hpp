#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TollwardCore/Sampling/AppUsage.hpp"

namespace tollward {

// Running byte sums of each app over a row of numbered buckets, oldest first, so that the sum
// over the newest buckets from any one on takes a few lookups per app instead of a walk over
// every bucket. Buckets come in at the new end and leave at the old end, in order.
class UsageIndex {
public:
    // One bucket's apps, each once, sorted by name, and the pids counted for them, sorted by
    // app and each list sorted without repeats.
    using Usage = std::vector<std::pair<std::string, std::uint64_t>>;
    using Pids = std::vector<std::pair<std::string, std::vector<std::int32_t>>>;

    // Adds the bucket numbered `sequence`, above every number added before.
    void append(std::uint64_t sequence, const Usage& usage, const Pids& pids);
    // Takes out the oldest bucket, which must be the one numbered `sequence` with this content.
    void dropOldest(std::uint64_t sequence, const Usage& usage, const Pids& pids);
    void remove(std::string_view app);
    void clear() noexcept { apps_.clear(); }

    // Per app of the buckets numbered `from` or later: their bytes (stopping at the largest
    // value rather than wrapping) and the pids counted in them; largest first, an equal amount
    // in the order the apps first appear from there on.
    [[nodiscard]] std::vector<AppUsage> totals(std::uint64_t from) const;
    [[nodiscard]] std::uint64_t total(std::string_view app, std::uint64_t from) const;
    // The first app of `totals(from)` with its bytes, without gathering the rest.
    [[nodiscard]] std::optional<std::pair<std::string, std::uint64_t>> largest(
        std::uint64_t from) const;

private:
    // Byte counts added up beyond 64 bits, so sums can be taken apart by subtraction.
    struct Sum {
        std::uint64_t high = 0;
        std::uint64_t low = 0;

        void add(std::uint64_t bytes) noexcept;
        // `this` minus `earlier`, as 64 bits at most.
        [[nodiscard]] std::uint64_t since(const Sum& earlier) const noexcept;
    };
    struct Appearance {
        std::uint64_t sequence;
        Sum through;  // the app's bytes up to and including this bucket
    };
    struct App {
        std::deque<Appearance> appearances;
        Sum before;  // the bytes of the buckets that have left
        // pid → the newest bucket it was counted in.
        std::map<std::int32_t, std::uint64_t> lastSeen;

        // The first appearance in bucket `from` or later, or end.
        [[nodiscard]] std::deque<Appearance>::const_iterator firstFrom(std::uint64_t from) const;
        [[nodiscard]] std::uint64_t bytesFrom(std::deque<Appearance>::const_iterator first) const;
    };

    std::map<std::string, App, std::less<>> apps_;
};

}  // namespace tollward

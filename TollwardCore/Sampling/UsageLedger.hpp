#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Sampling/AppUsage.hpp"
#include "TollwardCore/Sampling/ConnectionSample.hpp"
#include "TollwardCore/Sampling/InternTable.hpp"
#include "TollwardCore/Sampling/LedgerBucket.hpp"
#include "TollwardCore/Sampling/LedgerImage.hpp"
#include "TollwardCore/Sampling/ProcessEntry.hpp"
#include "TollwardCore/Sampling/UsageIndex.hpp"
#include "TollwardCore/Storage/CountDirection.hpp"

namespace tollward {

// Turns successive traffic snapshots into per-app byte counts: each call counts what every
// connection's cumulative counters grew since the previous call and files it as one time-stamped
// bucket. While the buckets are in time order, as they are unless the clock went back, queries
// take their sums from running totals; otherwise they walk the buckets of their window. A bucket
// carried over from the last run that lies later than the query's time counts in no window: the
// clock it is judged by may not be right yet. Each app label and each list of pids is
// stored once and named by a number in the buckets. One owner, one thread; its images may be
// read on any.
class UsageLedger {
public:
    // What one `ingest` call counted.
    struct Bucket {
        Date at;
        std::map<std::string, std::uint64_t, std::less<>> usage;
        std::map<std::string, std::set<std::int32_t>, std::less<>> pids;

        bool operator==(const Bucket&) const = default;
    };

    // The buckets alone, oldest first, and the interface they were counted on: what
    // "ledger.json" holds. Counters are never stored, so a restored ledger lays a fresh baseline
    // before it counts again.
    struct Snapshot {
        std::vector<Bucket> buckets;
        // "" where it is not known: a file written before the interface was kept.
        std::string interface;

        // The text of "ledger.json".
        [[nodiscard]] std::string encode() const;
        // Every key but "interface" is required; a missing key or a value of the wrong type or
        // range anywhere rejects the whole snapshot.
        [[nodiscard]] static std::optional<Snapshot> fromJson(const Json::Value& value);
        [[nodiscard]] static std::optional<Snapshot> decode(std::string_view text);

        bool operator==(const Snapshot&) const = default;
    };

    // The process of a pid in this tick's table, or null; the pointer is read only during the call.
    using Resolve = std::function<const ProcessEntry*(std::int32_t pid)>;

    UsageLedger(double retentionSeconds, double sampleInterval, CountDirection direction);
    UsageLedger(const UsageLedger&) = delete;
    UsageLedger& operator=(const UsageLedger&) = delete;

    // Counts the growth of every sample since the previous call and appends its bucket; returns
    // the totals over the whole retention.
    std::vector<AppUsage> ingest(const std::vector<ConnectionSample>& samples, Date now,
                                 const Resolve& resolve);

    // Takes the samples as every connection's baseline without counting or keeping a bucket:
    // what they moved since the previous call is no app's.
    void layBaseline(const std::vector<ConnectionSample>& samples, Date now);

    // Apps of the buckets within `window` seconds before `now` (at most the retention), largest
    // first.
    [[nodiscard]] std::vector<AppUsage> totals(double window, Date now) const;
    [[nodiscard]] std::uint64_t total(std::string_view app, double window, Date now) const;
    // The first app of `totals(window, now)` with its bytes; absent when there is none.
    [[nodiscard]] std::optional<std::pair<std::string, std::uint64_t>> largest(double window,
                                                                               Date now) const;

    // Forgets what was counted for the app; its next growth counts from zero.
    void clear(std::string_view app);
    // Moves every time this run kept back by `seconds`, keeping order and spacing: the wall
    // clock was set back that far, and what was counted must not look more recent than it is.
    // The buckets carried over from the last run stay where they are.
    void moveBack(double seconds);
    // The time of the newest bucket carried over from the last run; absent when there is none.
    [[nodiscard]] std::optional<Date> carriedNewest() const;
    // Drops the carried buckets the last run would itself have pruned: those older than the
    // retention before the last one it kept, the newest it stamped by the clock it had.
    void pruneCarried();
    // Moves the buckets carried over that lie later than `start` back by `seconds` and keeps
    // them all as this run's from here on: buckets that come to share a time are merged into
    // one, and all are in time order again. Then drops what lies outside the retention at `now`.
    void settleCarried(Date start, double seconds, Date now);

    [[nodiscard]] double retentionSeconds() const noexcept { return retentionSeconds_; }
    void setRetention(double seconds, Date now);
    void setSampleInterval(double seconds) noexcept { sampleInterval_ = seconds; }
    [[nodiscard]] CountDirection direction() const noexcept { return direction_; }
    // Takes effect at the next `ingest`.
    void setDirection(CountDirection direction) noexcept { direction_ = direction; }

    [[nodiscard]] Snapshot snapshot() const;
    // The buckets as they are now, for writing on another thread: taken in time proportional
    // to the number of buckets, labels and distinct pid lists, not to what the buckets hold.
    [[nodiscard]] LedgerImage image() const;
    // Takes the snapshot's buckets as carried over from the last run and forgets the counters,
    // so the next `ingest` only lays a baseline. Carried buckets are neither moved nor pruned by
    // this run's clock until `settleCarried`: it may not be right yet.
    void restore(const Snapshot& snapshot);
    // Forgets counters and buckets.
    void resetAll();
    // The interface the buckets were counted on; "" until one is known.
    [[nodiscard]] const std::string& interface() const noexcept { return interface_; }
    // Counts on `interface` from here on. A move from the interface counted on to another named
    // one is another network: counters and buckets are forgotten, and true is returned. No
    // route (an empty name) changes nothing, so a hotspot that drops and returns keeps its usage.
    bool countOn(const std::string& interface);
    // Forgets the counters but keeps what was counted: a pause in sampling.
    void resetBaseline();
    // Keeps the counters until the next call, however much later: a stretch with no route,
    // whose passes are further apart than a pause in sampling may be. The next `ingest` counts
    // what each connection moved since the last call.
    void holdBaseline() noexcept;

private:
    // A connection's incoming and outgoing counters.
    using Reading = std::pair<std::uint64_t, std::uint64_t>;
    struct Counters {
        std::uint64_t bytesIn = 0;
        std::uint64_t bytesOut = 0;
        Date seenAt;
        // The `ingest` call that last saw the connection (0: none yet), and its counters
        // before that call, if an earlier call had seen that very connection.
        std::uint64_t call = 0;
        std::optional<Reading> before;
    };
    using PidList = LedgerImage::PidList;
    struct PidListHash {
        std::size_t operator()(const PidList& pids) const noexcept;
    };
    // A bucket as kept, numbered in the order kept.
    struct Kept {
        Date at;
        std::shared_ptr<const LedgerBucket> bucket;
        std::uint32_t sequence = 0;
        bool carried = false;
    };
    // One app's sum over a window, before it is named.
    using Window = UsageIndex::Window;

    // The steps of `ingest` and `layBaseline` around their samples: a call far from the last one
    // forgets the counters; each sample moves its connection's counters on and gives its growth;
    // at the end the connections missing for too long are forgotten.
    void beginCall(Date now);
    std::optional<std::uint64_t> observe(const ConnectionSample& sample, Date now);
    void endCall(Date now);
    // Calls further apart than this lay a new baseline instead of counting across the pause.
    [[nodiscard]] double gapLimit() const noexcept;
    // How long the counters of a connection missing from the samples are kept.
    [[nodiscard]] double keepLimit() const noexcept;
    // The growth of one sample by `direction_` since `reference`, or since it opened where
    // there is none; absent when it is not counted at all.
    [[nodiscard]] std::optional<std::uint64_t> growth(
        const ConnectionSample& sample, const std::optional<Reading>& reference) const;
    // The sample's growth since its connection's counters before this call, which it updates.
    [[nodiscard]] std::optional<std::uint64_t> take(const ConnectionSample& sample,
                                                    Counters& counters) const;
    [[nodiscard]] LedgerBucket::Entry makeEntry(const std::string& app,
                                                std::optional<std::uint64_t> bytes,
                                                const PidList* pids);
    // Lets go of the label and pid list the entry holds, or those of every entry of a bucket.
    void release(const LedgerBucket::Entry& entry);
    void release(const LedgerBucket& bucket);
    void prune(Date now);
    // Drops the buckets older than `oldest` that are (`carried`), or are not, carried over.
    void dropOlder(Date oldest, bool carried);
    // Forgets every bucket with the labels and pid lists they held.
    void clearBuckets();
    // Keeps the bucket as the newest, numbered and in the running totals.
    void append(Date at, LedgerBucket bucket);
    [[nodiscard]] std::uint32_t takeSequence();
    // Numbers the buckets kept afresh, in the order kept.
    void renumber();
    // Sorts the buckets by time, merges those that share one and numbers them afresh.
    void putInTimeOrder();
    // One bucket with the apps of both: bytes summed, pids united.
    [[nodiscard]] LedgerBucket merged(const LedgerBucket& first, const LedgerBucket& second);
    // Running totals over the buckets kept, when they are in time order.
    void rebuildIndex();
    // The oldest bucket at or after `cut`, numbered; absent when there is none.
    [[nodiscard]] std::optional<std::uint32_t> firstInWindow(Date cut) const;
    // The order of `totals`: largest first; an equal amount in the order the apps first
    // appear in the window.
    [[nodiscard]] bool ranksBefore(const Window& a, const Window& b) const;
    // Whether the running totals hold the windows at `now`: the buckets are in order and no
    // carried bucket lies later.
    [[nodiscard]] bool indexHolds(Date now) const noexcept;
    // Whether the bucket counts in the windows from `cut` at `now`.
    [[nodiscard]] static bool inWindow(const Kept& kept, Date cut, Date now) noexcept;
    // The totals of the window from `cut` at `now`, walking every bucket.
    [[nodiscard]] std::vector<AppUsage> walkedTotals(Date cut, Date now) const;
    [[nodiscard]] Date cutFor(double window, Date now) const noexcept;

    double retentionSeconds_;
    CountDirection direction_;
    // By connection text, whichever process holds the connection.
    std::unordered_map<std::string, Counters> previous_;
    InternTable<std::string> labels_;
    InternTable<PidList, PidListHash> pidLists_;
    std::deque<Kept> buckets_;
    std::optional<Date> lastIngestAt_;
    std::uint64_t call_ = 0;
    double sampleInterval_;
    bool hasTrustedBaseline_ = false;
    UsageIndex index_;
    // The buckets' times never go down, so every window is a run of the newest buckets.
    bool indexed_ = true;
    std::uint32_t nextSequence_ = 0;
    std::string interface_;
    // The newest carried bucket's time, while any is carried.
    std::optional<Date> carriedNewest_;
};

}  // namespace tollward

#include "TollwardCore/Sampling/UsageLedger.hpp"

#include <algorithm>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"

namespace tollward {

namespace {

std::uint64_t grown(std::uint64_t now, std::uint64_t before) noexcept {
    return now >= before ? now - before : 0;
}

// `seconds` × `factor` when that is at least `floor`, else `floor` (also for NaN).
double atLeast(double factor, double seconds, double floor) noexcept {
    const double scaled = factor * seconds;
    return scaled >= floor ? scaled : floor;
}

// The entry for `app` in a vector of (app, value) pairs sorted by app, or end.
template <typename Pairs>
auto findApp(Pairs& pairs, std::string_view app) {
    const auto found =
        std::lower_bound(pairs.begin(), pairs.end(), app,
                         [](const auto& entry, std::string_view key) { return entry.first < key; });
    return found != pairs.end() && found->first == app ? found : pairs.end();
}

void sortUnique(std::vector<std::int32_t>& pids) {
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
}

}  // namespace

UsageLedger::UsageLedger(double retentionSeconds, double sampleInterval, CountDirection direction)
    : retentionSeconds_(retentionSeconds), direction_(direction), sampleInterval_(sampleInterval) {}

double UsageLedger::gapLimit() const noexcept {
    return atLeast(4.0, sampleInterval_, 30.0);
}

double UsageLedger::keepLimit() const noexcept {
    return atLeast(24.0, sampleInterval_, 120.0);
}

std::optional<std::uint64_t> UsageLedger::growth(const ConnectionSample& sample,
                                                 const Counters& counters) const {
    std::uint64_t in = sample.bytesIn;
    std::uint64_t out = sample.bytesOut;
    if (counters.before) {
        in = grown(sample.bytesIn, counters.before->first);
        out = grown(sample.bytesOut, counters.before->second);
    } else if (!hasTrustedBaseline_) {
        return std::nullopt;
    }
    switch (direction_) {
        case CountDirection::incoming:
            return in;
        case CountDirection::outgoing:
            return out;
        case CountDirection::both:
            break;
    }
    return Numeric::saturatingAdd(in, out);
}

std::vector<AppUsage> UsageLedger::ingest(const std::vector<ConnectionSample>& samples, Date now,
                                          const Resolve& resolve) {
    if (lastIngestAt_ && now.secondsSince(*lastIngestAt_) > gapLimit()) {
        previous_.clear();
        hasTrustedBaseline_ = false;
    }
    lastIngestAt_ = now;
    ++call_;

    struct Counted {
        std::uint64_t bytes = 0;
        std::vector<std::int32_t> pids;
    };
    std::map<std::string, Counted, std::less<>> counted;
    // The processes of one app follow each other: their label is looked up once.
    const ProcessEntry* lastEntry = nullptr;
    Counted* lastApp = nullptr;
    std::string key;
    for (const auto& sample : samples) {
        sample.writeKey(key);
        auto stored = previous_.find(key);
        if (stored == previous_.end()) {
            stored = previous_.emplace(key, Counters{}).first;
        }
        Counters& counters = stored->second;
        // A connection listed twice is measured against the previous call both times.
        if (counters.call != call_) {
            counters.before = counters.call == 0
                                  ? std::nullopt
                                  : std::optional(std::pair(counters.bytesIn, counters.bytesOut));
            counters.call = call_;
        }
        counters.bytesIn = sample.bytesIn;
        counters.bytesOut = sample.bytesOut;
        counters.seenAt = now;
        const auto bytes = growth(sample, counters);
        if (!bytes || *bytes == 0) {
            continue;
        }
        const ProcessEntry* entry = resolve ? resolve(sample.pid) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        if (entry != lastEntry) {
            lastEntry = entry;
            lastApp = &counted[ProcessTable::appLabel(entry->command)];
        }
        lastApp->bytes = Numeric::saturatingAdd(lastApp->bytes, *bytes);
        lastApp->pids.push_back(sample.pid);
    }

    // A connection missing from these samples keeps its counters for a while, so the bytes it
    // moved meanwhile count when it comes back.
    const double keep = keepLimit();
    std::erase_if(previous_, [this, now, keep](const auto& stored) {
        return stored.second.call != call_ && !(now.secondsSince(stored.second.seenAt) < keep);
    });
    hasTrustedBaseline_ = true;

    StoredBucket bucket{now, {}, {}, 0};
    bucket.usage.reserve(counted.size());
    bucket.pids.reserve(counted.size());
    for (auto& [app, sum] : counted) {
        sortUnique(sum.pids);
        bucket.usage.emplace_back(app, sum.bytes);
        bucket.pids.emplace_back(app, std::move(sum.pids));
    }
    append(std::move(bucket));
    prune(now);
    return totals(retentionSeconds_, now);
}

void UsageLedger::append(StoredBucket bucket) {
    bucket.sequence = nextSequence_++;
    if (indexed_ && !buckets_.empty() && !(buckets_.back().at <= bucket.at)) {
        indexed_ = false;
        index_.clear();
    }
    if (indexed_) {
        index_.append(bucket.sequence, bucket.usage, bucket.pids);
    }
    buckets_.push_back(std::move(bucket));
}

void UsageLedger::rebuildIndex() {
    index_.clear();
    // A time that is not a number is in no order.
    indexed_ = std::adjacent_find(buckets_.begin(), buckets_.end(),
                                  [](const StoredBucket& a, const StoredBucket& b) {
                                      return !(a.at <= b.at);
                                  }) == buckets_.end() &&
               std::none_of(buckets_.begin(), buckets_.end(),
                            [](const StoredBucket& bucket) { return !(bucket.at == bucket.at); });
    if (!indexed_) {
        return;
    }
    for (const auto& bucket : buckets_) {
        index_.append(bucket.sequence, bucket.usage, bucket.pids);
    }
}

std::optional<std::uint64_t> UsageLedger::firstInWindow(Date cut) const {
    const auto first =
        std::partition_point(buckets_.begin(), buckets_.end(),
                             [cut](const StoredBucket& bucket) { return !(bucket.at >= cut); });
    if (first == buckets_.end()) {
        return std::nullopt;
    }
    return first->sequence;
}

std::vector<AppUsage> UsageLedger::totals(double window, Date now) const {
    const double span = retentionSeconds_ < window ? retentionSeconds_ : window;
    const Date cut = now.adding(-span);
    if (!indexed_) {
        return walkedTotals(cut);
    }
    const auto first = firstInWindow(cut);
    return first ? index_.totals(*first) : std::vector<AppUsage>();
}

std::optional<std::pair<std::string, std::uint64_t>> UsageLedger::largest(double window,
                                                                          Date now) const {
    const double span = retentionSeconds_ < window ? retentionSeconds_ : window;
    const Date cut = now.adding(-span);
    if (indexed_) {
        const auto first = firstInWindow(cut);
        return first ? index_.largest(*first) : std::nullopt;
    }
    auto list = walkedTotals(cut);
    if (list.empty()) {
        return std::nullopt;
    }
    return std::pair(std::move(list.front().app), list.front().bytes);
}

std::vector<AppUsage> UsageLedger::walkedTotals(Date cut) const {
    // Sums in the order the apps first appear; pids are gathered loosely and sorted once.
    std::unordered_map<std::string_view, std::size_t> indexOf;
    std::vector<AppUsage> list;
    std::vector<std::vector<std::int32_t>> pidLists;
    for (const auto& bucket : buckets_) {
        if (!(bucket.at >= cut)) {
            continue;
        }
        // Both vectors are sorted by app, so one pass pairs each usage entry with its pids.
        auto pids = bucket.pids.begin();
        for (const auto& [app, bytes] : bucket.usage) {
            const auto [slot, inserted] = indexOf.try_emplace(app, list.size());
            if (inserted) {
                list.push_back({app, 0, {}});
                pidLists.emplace_back();
            }
            auto& sum = list[slot->second];
            sum.bytes = Numeric::saturatingAdd(sum.bytes, bytes);
            while (pids != bucket.pids.end() && pids->first < app) {
                ++pids;
            }
            if (pids != bucket.pids.end() && pids->first == app) {
                auto& gathered = pidLists[slot->second];
                gathered.insert(gathered.end(), pids->second.begin(), pids->second.end());
            }
        }
    }
    for (std::size_t index = 0; index < list.size(); ++index) {
        auto& gathered = pidLists[index];
        sortUnique(gathered);
        list[index].pids = std::set<std::int32_t>(gathered.begin(), gathered.end());
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const AppUsage& a, const AppUsage& b) { return a.bytes > b.bytes; });
    return list;
}

std::uint64_t UsageLedger::total(std::string_view app, double window, Date now) const {
    const double span = retentionSeconds_ < window ? retentionSeconds_ : window;
    const Date cut = now.adding(-span);
    if (!indexed_) {
        return walkedTotal(app, cut);
    }
    const auto first = firstInWindow(cut);
    return first ? index_.total(app, *first) : 0;
}

std::uint64_t UsageLedger::walkedTotal(std::string_view app, Date cut) const {
    std::uint64_t sum = 0;
    for (const auto& bucket : buckets_) {
        if (!(bucket.at >= cut)) {
            continue;
        }
        if (const auto used = findApp(bucket.usage, app); used != bucket.usage.end()) {
            sum = Numeric::saturatingAdd(sum, used->second);
        }
    }
    return sum;
}

void UsageLedger::clear(std::string_view app) {
    for (auto& bucket : buckets_) {
        if (const auto used = findApp(bucket.usage, app); used != bucket.usage.end()) {
            bucket.usage.erase(used);
        }
        if (const auto pids = findApp(bucket.pids, app); pids != bucket.pids.end()) {
            bucket.pids.erase(pids);
        }
    }
    index_.remove(app);
}

void UsageLedger::moveBack(double seconds) {
    for (auto& bucket : buckets_) {
        bucket.at = bucket.at.adding(-seconds);
    }
    for (auto& [key, counters] : previous_) {
        counters.seenAt = counters.seenAt.adding(-seconds);
    }
    if (lastIngestAt_) {
        lastIngestAt_ = lastIngestAt_->adding(-seconds);
    }
}

void UsageLedger::setRetention(double seconds, Date now) {
    retentionSeconds_ = seconds;
    prune(now);
}

void UsageLedger::prune(Date now) {
    const Date oldest = now.adding(-retentionSeconds_);
    if (indexed_) {
        // In time order, the buckets to drop are the oldest ones.
        while (!buckets_.empty() && buckets_.front().at < oldest) {
            const StoredBucket& front = buckets_.front();
            index_.dropOldest(front.sequence, front.usage, front.pids);
            buckets_.pop_front();
        }
        return;
    }
    // Dropping the buckets out of order may bring the rest back into order.
    if (std::erase_if(buckets_, [&](const StoredBucket& bucket) { return bucket.at < oldest; }) >
        0) {
        rebuildIndex();
    }
}

}  // namespace tollward

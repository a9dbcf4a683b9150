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
                                                 const std::string& key) const {
    std::uint64_t in = sample.bytesIn;
    std::uint64_t out = sample.bytesOut;
    if (const auto stored = previous_.find(key); stored != previous_.end()) {
        in = grown(sample.bytesIn, stored->second.bytesIn);
        out = grown(sample.bytesOut, stored->second.bytesOut);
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

    struct Counted {
        std::uint64_t bytes = 0;
        std::vector<std::int32_t> pids;
    };
    std::map<std::string, Counted, std::less<>> counted;
    std::unordered_map<std::string, Counters> next;
    next.reserve(samples.size() + previous_.size());
    for (const auto& sample : samples) {
        auto key = sample.key();
        const auto bytes = growth(sample, key);
        next.insert_or_assign(std::move(key), Counters{sample.bytesIn, sample.bytesOut, now});
        if (!bytes || *bytes == 0) {
            continue;
        }
        const ProcessEntry* entry = resolve ? resolve(sample.pid) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        auto& app = counted[ProcessTable::appLabel(entry->command)];
        app.bytes = Numeric::saturatingAdd(app.bytes, *bytes);
        app.pids.push_back(sample.pid);
    }

    // A connection missing from these samples keeps its counters for a while, so the bytes it
    // moved meanwhile count when it comes back.
    const double keep = keepLimit();
    for (auto stored = previous_.begin(); stored != previous_.end();) {
        const auto current = stored++;
        if (!next.contains(current->first) && now.secondsSince(current->second.seenAt) < keep) {
            next.insert(previous_.extract(current));
        }
    }
    previous_ = std::move(next);
    hasTrustedBaseline_ = true;

    StoredBucket bucket{now, {}, {}};
    bucket.usage.reserve(counted.size());
    bucket.pids.reserve(counted.size());
    for (auto& [app, sum] : counted) {
        sortUnique(sum.pids);
        bucket.usage.emplace_back(app, sum.bytes);
        bucket.pids.emplace_back(app, std::move(sum.pids));
    }
    buckets_.push_back(std::move(bucket));
    prune(now);
    return totals(retentionSeconds_, now);
}

std::vector<AppUsage> UsageLedger::totals(double window, Date now) const {
    const double span = retentionSeconds_ < window ? retentionSeconds_ : window;
    const Date cut = now.adding(-span);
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
}

void UsageLedger::setRetention(double seconds, Date now) {
    retentionSeconds_ = seconds;
    prune(now);
}

void UsageLedger::prune(Date now) {
    const Date oldest = now.adding(-retentionSeconds_);
    std::erase_if(buckets_, [&](const StoredBucket& bucket) { return bucket.at < oldest; });
}

}  // namespace tollward

/*
 * Turns each call's connection samples into one bucket of per-app byte counts and answers windowed
 * queries over the buckets kept. `beginCall`, `observe` and `endCall` run around every sample set:
 * `previous_` holds each connection's counters between calls, `take` and `growth` measure what
 * they grew, and `hasTrustedBaseline_` decides whether a connection first seen counts from zero.
 * `append` numbers each bucket and feeds `index_` while times stay in order; queries read `index_`
 * when `indexHolds`, else `walkedTotals` walks `buckets_`. Every entry made by `makeEntry` holds
 * interned labels and pid lists that must be given back through `release` when it leaves
 * `buckets_`.
 */
#include "TollwardCore/Sampling/UsageLedger.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"

namespace tollward {

namespace {

// Clamped at zero where `now` is lower: a later listing of a socket below the highest counters
// already taken this call (see `take`) moves nothing.
std::uint64_t grown(std::uint64_t now, std::uint64_t before) noexcept {
    return now >= before ? now - before : 0;
}

// `seconds` × `factor` when that is at least `floor`, else `floor` (also for NaN).
double atLeast(double factor, double seconds, double floor) noexcept {
    const double scaled = factor * seconds;
    return scaled >= floor ? scaled : floor;
}

// `std::unique` only folds neighbours, so sorting comes first: {7, 3, 7} becomes {3, 7}.
void sortUnique(std::vector<std::int32_t>& pids) {
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
}

}  // namespace

UsageLedger::UsageLedger(double retentionSeconds, double sampleInterval, CountDirection direction)
    : retentionSeconds_(retentionSeconds), direction_(direction), sampleInterval_(sampleInterval) {}

// With a 5-second interval 4 × 5 = 20 falls below the floor, so the limit is 30 seconds; with 10
// seconds it is 40.
double UsageLedger::gapLimit() const noexcept {
    return atLeast(4.0, sampleInterval_, 30.0);
}

// 24 × 5 = 120 equals the floor; a 2-second interval still keeps missing counters 120 seconds, a
// 10-second one keeps them 240.
double UsageLedger::keepLimit() const noexcept {
    return atLeast(24.0, sampleInterval_, 120.0);
}

// Without a reference the whole counters count, as a connection opened since the last call; that
// is only done once a call has ended, otherwise nothing is known about when it opened and the
// sample counts nowhere.
std::optional<std::uint64_t> UsageLedger::growth(const ConnectionSample& sample,
                                                 const std::optional<Reading>& reference) const {
    std::uint64_t in = sample.bytesIn;
    std::uint64_t out = sample.bytesOut;
    if (reference) {
        in = grown(sample.bytesIn, reference->first);
        out = grown(sample.bytesOut, reference->second);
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
    // Saturating, so a sum past 2^64 − 1 stops there rather than wrapping.
    return Numeric::saturatingAdd(in, out);
}

std::optional<std::uint64_t> UsageLedger::take(const ConnectionSample& sample,
                                               Counters& counters) const {
    // First listing in this call. A `call` of 0 is a freshly emplaced entry, which has no earlier
    // reading.
    if (counters.call != call_) {
        counters.before = counters.call == 0
                              ? std::nullopt
                              : std::optional(Reading(counters.bytesIn, counters.bytesOut));
        // A socket's counters never go down: lower ones belong to a connection opened since
        // under the same text, as a client that reconnects from a fixed port makes.
        if (counters.before && (sample.bytesIn < counters.before->first ||
                                sample.bytesOut < counters.before->second)) {
            // For example `before` (1000, 200) and a sample of (50, 10): the reading is dropped,
            // and with a trusted baseline all 50 + 10 bytes count as a new connection's.
            counters.before.reset();
        }
        counters.call = call_;
        counters.bytesIn = sample.bytesIn;
        counters.bytesOut = sample.bytesOut;
        return growth(sample, counters.before);
    }
    // Listed again in one call, as a socket several processes hold may be: only what goes beyond
    // the highest counters this call took counts, so its bytes count once.
    std::optional<Reading> reference;
    // Without an earlier reading and before any trusted baseline, `reference` stays empty and
    // `growth` counts nothing. Example: a first listing (300, 0) over `before` (100, 0) counted
    // 200; a second at (350, 0) measures against (300, 0) and adds 50; a third at (320, 0) adds 0.
    if (counters.before || hasTrustedBaseline_) {
        const Reading before = counters.before.value_or(Reading(0, 0));
        reference = Reading(std::max(before.first, counters.bytesIn),
                            std::max(before.second, counters.bytesOut));
    }
    counters.bytesIn = std::max(counters.bytesIn, sample.bytesIn);
    counters.bytesOut = std::max(counters.bytesOut, sample.bytesOut);
    return growth(sample, reference);
}

void UsageLedger::beginCall(Date now) {
    // After a long gap every counter is forgotten and trust withdrawn, so this call's samples only
    // lay a baseline. The very first call also counts nothing, since trust starts false.
    if (lastIngestAt_ && now.secondsSince(*lastIngestAt_) > gapLimit()) {
        previous_.clear();
        hasTrustedBaseline_ = false;
    }
    lastIngestAt_ = now;
    // `call_` becomes 1 on the first call, leaving 0 free to mean "not seen yet" in
    // `Counters::call`.
    ++call_;
}

std::optional<std::uint64_t> UsageLedger::observe(const ConnectionSample& sample, Date now) {
    // Keyed by the connection alone: one that another process holds now, as a child its parent
    // handed it to, is measured against the counters it had.
    Counters& counters = previous_.try_emplace(sample.connection).first->second;
    counters.seenAt = now;
    return take(sample, counters);
}

void UsageLedger::endCall(Date now) {
    // A connection missing from these samples keeps its counters for a while, so the bytes it
    // moved meanwhile count when it comes back.
    const double keep = keepLimit();
    // Only entries not seen in this call and at least `keep` seconds old go; an age that is not a
    // number also fails the `<` test and is erased.
    std::erase_if(previous_, [this, now, keep](const auto& stored) {
        return stored.second.call != call_ && !(now.secondsSince(stored.second.seenAt) < keep);
    });
    // From here a connection absent from `previous_` is treated as new, so its whole counters
    // count next call.
    hasTrustedBaseline_ = true;
}

std::vector<AppUsage> UsageLedger::ingest(const std::vector<ConnectionSample>& samples, Date now,
                                          const Resolve& resolve) {
    beginCall(now);
    struct Counted {
        std::uint64_t bytes = 0;
        std::vector<std::int32_t> pids;
    };
    // Keyed by label text in sorted order, so the bucket's entries come out sorted by label, which
    // `merged` and `ranksBefore` rely on.
    std::map<std::string, Counted, std::less<>> counted;
    // The processes of one app follow each other: their label is looked up once.
    const ProcessEntry* lastEntry = nullptr;
    Counted* lastApp = nullptr;
    for (const auto& sample : samples) {
        const auto bytes = observe(sample, now);
        // Absent or zero growth adds no bytes and no pid; the counters were still moved on by
        // `observe`.
        if (!bytes || *bytes == 0) {
            continue;
        }
        // A pid with no process still advanced its counters, so its bytes are lost for good rather
        // than counted later.
        const ProcessEntry* entry = resolve ? resolve(sample.pid) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        // Compares pointers only: a different entry with the same label finds the same map slot
        // again. `std::map` nodes do not move on insert, so `lastApp` stays valid.
        if (entry != lastEntry) {
            lastEntry = entry;
            lastApp = &counted[ProcessTable::appLabel(entry->command)];
        }
        lastApp->bytes = Numeric::saturatingAdd(lastApp->bytes, *bytes);
        lastApp->pids.push_back(sample.pid);
    }
    endCall(now);

    LedgerBucket bucket;
    bucket.entries.reserve(counted.size());
    for (auto& [app, sum] : counted) {
        // One pid gets a sample per connection, so it repeats; sorted and unique, equal sets
        // intern as one list.
        sortUnique(sum.pids);
        bucket.entries.push_back(makeEntry(app, sum.bytes, &sum.pids));
    }
    append(now, std::move(bucket));
    prune(now);
    // The result covers the whole retention as of `now`, after this bucket and the pruning.
    return totals(retentionSeconds_, now);
}

// Same counter steps as `ingest` with the growth discarded; `endCall` still sets the trusted
// baseline.
void UsageLedger::layBaseline(const std::vector<ConnectionSample>& samples, Date now) {
    beginCall(now);
    for (const auto& sample : samples) {
        observe(sample, now);
    }
    endCall(now);
}

std::size_t UsageLedger::PidListHash::operator()(const PidList& pids) const noexcept {
    // Seeded with the size and mixed pid by pid, so the value depends on order; lists are sorted
    // before they are interned.
    std::size_t hash = pids.size();
    for (const std::int32_t pid : pids) {
        hash = hash * 1000003 ^ static_cast<std::uint32_t>(pid);
    }
    return hash;
}

LedgerBucket::Entry UsageLedger::makeEntry(const std::string& app,
                                           std::optional<std::uint64_t> bytes,
                                           const PidList* pids) {
    // Interns the label and, unless `pids` is null, the pid list; `release` gives back exactly
    // these.
    return {labels_.intern(app) & LedgerBucket::labelLimit, bytes.has_value(),
            pids == nullptr ? LedgerBucket::noPids : pidLists_.intern(*pids), bytes.value_or(0)};
}

void UsageLedger::release(const LedgerBucket::Entry& entry) {
    labels_.release(entry.label);
    if (entry.pids != LedgerBucket::noPids) {
        pidLists_.release(entry.pids);
    }
}

void UsageLedger::release(const LedgerBucket& bucket) {
    for (const auto& entry : bucket.entries) {
        release(entry);
    }
}

// The index is keyed by sequence, so renumbering needs a rebuild. After renumbering three kept
// buckets to 0, 1 and 2, the new one gets 3; the largest value is never handed out.
std::uint32_t UsageLedger::takeSequence() {
    // Numbers run out after billions of buckets: the buckets kept are numbered afresh.
    if (nextSequence_ == std::numeric_limits<std::uint32_t>::max()) {
        renumber();
        rebuildIndex();
    }
    return nextSequence_++;
}

void UsageLedger::renumber() {
    nextSequence_ = 0;
    for (auto& kept : buckets_) {
        kept.sequence = nextSequence_++;
    }
}

void UsageLedger::append(Date at, LedgerBucket bucket) {
    // `takeSequence` runs first because it may rebuild the index before the order check below.
    Kept kept{at, std::make_shared<const LedgerBucket>(std::move(bucket)), takeSequence(), false};
    // A bucket earlier than the newest, or at a time that is no number, breaks the order: the
    // index is dropped and queries walk until `rebuildIndex` finds order again.
    if (indexed_ && !buckets_.empty() && !(buckets_.back().at <= kept.at)) {
        indexed_ = false;
        index_.clear();
    }
    if (indexed_) {
        index_.append(kept.sequence, *kept.bucket, pidLists_.values());
    }
    buckets_.push_back(std::move(kept));
}

void UsageLedger::rebuildIndex() {
    index_.clear();
    // A time that is not a number is in no order.
    indexed_ = std::adjacent_find(buckets_.begin(), buckets_.end(),
                                  [](const Kept& a, const Kept& b) { return !(a.at <= b.at); }) ==
                   buckets_.end() &&
               std::none_of(buckets_.begin(), buckets_.end(),
                            [](const Kept& kept) { return !(kept.at == kept.at); });
    if (!indexed_) {
        return;
    }
    for (const auto& kept : buckets_) {
        index_.append(kept.sequence, *kept.bucket, pidLists_.values());
    }
}

std::optional<std::uint32_t> UsageLedger::firstInWindow(Date cut) const {
    // Binary search, valid only while the buckets are in time order, which `indexHolds` guarantees
    // for its callers.
    const auto first = std::partition_point(buckets_.begin(), buckets_.end(),
                                            [cut](const Kept& kept) { return !(kept.at >= cut); });
    if (first == buckets_.end()) {
        return std::nullopt;
    }
    return first->sequence;
}

Date UsageLedger::cutFor(double window, Date now) const noexcept {
    // The window never reaches beyond retention: retention 3600 with window 86400 cuts at `now` −
    // 3600.
    const double span = retentionSeconds_ < window ? retentionSeconds_ : window;
    return now.adding(-span);
}

// A strict order: 500 bytes ranks before 300; at equal bytes the app first counted in an older
// bucket leads; then label text decides.
bool UsageLedger::ranksBefore(const Window& a, const Window& b) const {
    if (a.bytes != b.bytes) {
        return a.bytes > b.bytes;
    }
    if (a.firstSequence != b.firstSequence) {
        return a.firstSequence < b.firstSequence;
    }
    // Within one bucket the apps come sorted by label.
    return labels_[a.label] < labels_[b.label];
}

bool UsageLedger::indexHolds(Date now) const noexcept {
    // A carried bucket later than `now` must be left out, which the running sums cannot do.
    return indexed_ && !(carriedNewest_ && *carriedNewest_ > now);
}

bool UsageLedger::inWindow(const Kept& kept, Date cut, Date now) noexcept {
    return kept.at >= cut && !(kept.carried && kept.at > now);
}

std::vector<AppUsage> UsageLedger::totals(double window, Date now) const {
    const Date cut = cutFor(window, now);
    if (!indexHolds(now)) {
        return walkedTotals(cut, now);
    }
    const auto first = firstInWindow(cut);
    // No bucket at or after the cut means an empty list, without touching the index.
    if (!first) {
        return {};
    }
    auto sums = index_.sums(*first);
    std::sort(sums.begin(), sums.end(),
              [this](const Window& a, const Window& b) { return ranksBefore(a, b); });
    std::vector<AppUsage> list;
    list.reserve(sums.size());
    for (const auto& sum : sums) {
        list.push_back({labels_[sum.label], sum.bytes, index_.pids(sum.label, *first)});
    }
    return list;
}

std::vector<AppUsage> UsageLedger::walkedTotals(Date cut, Date now) const {
    // Pids are gathered loosely and sorted once.
    std::unordered_map<std::uint32_t, std::size_t> slotOf;
    std::vector<Window> sums;
    std::vector<std::vector<std::int32_t>> gathered;
    for (const auto& kept : buckets_) {
        if (!inWindow(kept, cut, now)) {
            continue;
        }
        for (const auto& entry : kept.bucket->entries) {
            // Entries not counted add neither bytes nor pids.
            if (!entry.counted) {
                continue;
            }
            const auto [slot, inserted] = slotOf.try_emplace(entry.label, sums.size());
            if (inserted) {
                sums.push_back({entry.label, kept.sequence, 0});
                gathered.emplace_back();
            }
            auto& sum = sums[slot->second];
            sum.bytes = Numeric::saturatingAdd(sum.bytes, entry.bytes);
            if (entry.pids != LedgerBucket::noPids) {
                const auto& pids = pidLists_[entry.pids];
                gathered[slot->second].insert(gathered[slot->second].end(), pids.begin(),
                                              pids.end());
            }
        }
    }
    std::vector<std::size_t> order(sums.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this, &sums](std::size_t a, std::size_t b) {
        return ranksBefore(sums[a], sums[b]);
    });
    std::vector<AppUsage> list;
    list.reserve(order.size());
    for (const std::size_t slot : order) {
        auto& pids = gathered[slot];
        sortUnique(pids);
        list.push_back({labels_[sums[slot].label], sums[slot].bytes, {pids.begin(), pids.end()}});
    }
    return list;
}

std::optional<std::pair<std::string, std::uint64_t>> UsageLedger::largest(double window,
                                                                          Date now) const {
    const Date cut = cutFor(window, now);
    std::vector<Window> sums;
    if (indexHolds(now)) {
        if (const auto first = firstInWindow(cut)) {
            sums = index_.sums(*first);
        }
    } else {
        // The walk already ranks the list, so its front is the answer.
        auto list = walkedTotals(cut, now);
        if (list.empty()) {
            return std::nullopt;
        }
        return std::pair(std::move(list.front().app), list.front().bytes);
    }
    // `min_element` under `ranksBefore` yields the first of the ranking without sorting every app.
    const auto top =
        std::min_element(sums.begin(), sums.end(),
                         [this](const Window& a, const Window& b) { return ranksBefore(a, b); });
    if (top == sums.end()) {
        return std::nullopt;
    }
    return std::pair(labels_[top->label], top->bytes);
}

std::uint64_t UsageLedger::total(std::string_view app, double window, Date now) const {
    // An unknown app gives 0 without looking at any bucket.
    const auto label = labels_.find(std::string(app));
    if (!label) {
        return 0;
    }
    const Date cut = cutFor(window, now);
    if (indexHolds(now)) {
        const auto first = firstInWindow(cut);
        return first ? index_.total(*label, *first) : 0;
    }
    std::uint64_t sum = 0;
    for (const auto& kept : buckets_) {
        if (!inWindow(kept, cut, now)) {
            continue;
        }
        for (const auto& entry : kept.bucket->entries) {
            if (entry.label == *label && entry.counted) {
                sum = Numeric::saturatingAdd(sum, entry.bytes);
            }
        }
    }
    return sum;
}

void UsageLedger::clear(std::string_view app) {
    const auto label = labels_.find(std::string(app));
    if (!label) {
        return;
    }
    // Buckets built by `ingest` and `merged` carry at most one entry per label, so one erase per
    // bucket is enough.
    index_.remove(*label);
    for (auto& kept : buckets_) {
        const auto& entries = kept.bucket->entries;
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return entry.label == *label; });
        if (found == entries.end()) {
            continue;
        }
        // Buckets are shared with images taken before: the changed one is a copy.
        auto changed = std::make_shared<LedgerBucket>(*kept.bucket);
        changed->entries.erase(changed->entries.begin() + (found - entries.begin()));
        // `found` points into the old bucket, which `kept.bucket` keeps alive until the next line,
        // so the release must come before the swap.
        release(*found);
        kept.bucket = std::move(changed);
    }
}

std::optional<Date> UsageLedger::carriedNewest() const {
    return carriedNewest_;
}

// Counter times and the last call time move too, so gap and keep ages stay what they were.
void UsageLedger::moveBack(double seconds) {
    for (auto& bucket : buckets_) {
        if (!bucket.carried) {
            bucket.at = bucket.at.adding(-seconds);
        }
    }
    for (auto& [key, counters] : previous_) {
        counters.seenAt = counters.seenAt.adding(-seconds);
    }
    if (lastIngestAt_) {
        lastIngestAt_ = lastIngestAt_->adding(-seconds);
    }
    // Moved past the carried buckets, this run's may have left their order.
    if (carriedNewest_) {
        rebuildIndex();
    }
}

void UsageLedger::pruneCarried() {
    // The carried buckets come first, in the order the last run kept them: the last is the
    // newest it stamped, whatever its clock did.
    const auto last = std::find_if(buckets_.rbegin(), buckets_.rend(),
                                   [](const Kept& kept) { return kept.carried; });
    if (last != buckets_.rend()) {
        // The cut comes from the last carried time, not this run's clock: with retention 86400 and
        // the last at T, carried buckets before T − 86400 go.
        dropOlder(last->at.adding(-retentionSeconds_), true);
    }
}

void UsageLedger::settleCarried(Date start, double seconds, Date now) {
    bool moved = false;
    for (auto& bucket : buckets_) {
        // Only carried buckets later than `start` move; every bucket stops being carried, so
        // carried-only checks no longer apply.
        if (bucket.carried && bucket.at > start) {
            bucket.at = bucket.at.adding(-seconds);
            moved = true;
        }
        bucket.carried = false;
    }
    carriedNewest_.reset();
    // Moved among the buckets that stayed, they may have left their order.
    if (moved) {
        // Putting in order renumbers; the index is rebuilt for both cases below, then retention at
        // `now` applies.
        putInTimeOrder();
    }
    rebuildIndex();
    prune(now);
}

void UsageLedger::putInTimeOrder() {
    std::stable_sort(buckets_.begin(), buckets_.end(),
                     [](const Kept& a, const Kept& b) { return sortsBefore(a.at, b.at); });
    std::deque<Kept> sorted;
    for (auto& kept : buckets_) {
        if (sorted.empty() || !(sorted.back().at == kept.at)) {
            sorted.push_back(std::move(kept));
            continue;
        }
        // Buckets are shared with images taken before: the merged one is new.
        Kept& same = sorted.back();
        // The merged bucket is built before the two releases, so a label or pid list both held
        // stays interned throughout.
        auto both = std::make_shared<const LedgerBucket>(merged(*same.bucket, *kept.bucket));
        release(*same.bucket);
        release(*kept.bucket);
        same.bucket = std::move(both);
    }
    buckets_ = std::move(sorted);
    // Merging may shrink the count, so sequences are handed out afresh; callers rebuild the index.
    renumber();
}

LedgerBucket UsageLedger::merged(const LedgerBucket& first, const LedgerBucket& second) {
    static constexpr LedgerBucket::Entry none{0, 0, LedgerBucket::noPids, 0};
    LedgerBucket both;
    // Both are sorted by label: one pass takes the apps of either.
    auto a = first.entries.begin();
    auto b = second.entries.begin();
    while (a != first.entries.end() || b != second.entries.end()) {
        // Entries are sorted by label text, so equal labels are taken together. First {a:10, c:5}
        // and second {a:3, b:7} give a:13, b:7, c:5.
        const bool takeA = a != first.entries.end() &&
                           (b == second.entries.end() || labels_[a->label] <= labels_[b->label]);
        const bool takeB = b != second.entries.end() &&
                           (a == first.entries.end() || labels_[b->label] <= labels_[a->label]);
        const LedgerBucket::Entry& x = takeA ? *a : none;
        const LedgerBucket::Entry& y = takeB ? *b : none;
        PidList pids;
        for (const LedgerBucket::Entry* entry : {&x, &y}) {
            if (entry->pids != LedgerBucket::noPids) {
                const PidList& listed = pidLists_[entry->pids];
                pids.insert(pids.end(), listed.begin(), listed.end());
            }
        }
        sortUnique(pids);
        const bool listsPids = x.pids != LedgerBucket::noPids || y.pids != LedgerBucket::noPids;
        // The entry counts if either side did; the uncounted side adds its zero bytes.
        const bool counted = x.counted || y.counted;
        // A copy, so nothing refers into `labels_` while `makeEntry` interns into it.
        const std::string app = labels_[takeA ? a->label : b->label];
        both.entries.push_back(makeEntry(
            app, counted ? std::optional(Numeric::saturatingAdd(x.bytes, y.bytes)) : std::nullopt,
            listsPids ? &pids : nullptr));
        a = takeA ? std::next(a) : a;
        b = takeB ? std::next(b) : b;
    }
    return both;
}

void UsageLedger::setRetention(double seconds, Date now) {
    retentionSeconds_ = seconds;
    // Pruned at once; raising retention later cannot bring back what was dropped.
    prune(now);
}

void UsageLedger::prune(Date now) {
    const Date oldest = now.adding(-retentionSeconds_);
    // Fast path: in order and with nothing carried, expired buckets sit at the front and the index
    // drops them one by one in step.
    if (indexed_ && !carriedNewest_) {
        // In time order, the buckets to drop are the oldest ones.
        while (!buckets_.empty() && buckets_.front().at < oldest) {
            const Kept& front = buckets_.front();
            index_.dropOldest(front.sequence, *front.bucket, pidLists_.values());
            release(*front.bucket);
            buckets_.pop_front();
        }
        return;
    }
    // Carried buckets wait for the clock to settle.
    dropOlder(oldest, false);
}

void UsageLedger::dropOlder(Date oldest, bool carried) {
    // Dropping the buckets out of order may bring the rest back into order.
    const auto dropped = std::erase_if(buckets_, [&](const Kept& kept) {
        if (kept.carried != carried || !(kept.at < oldest)) {
            return false;
        }
        release(*kept.bucket);
        return true;
    });
    if (dropped > 0) {
        rebuildIndex();
    }
}

}  // namespace tollward

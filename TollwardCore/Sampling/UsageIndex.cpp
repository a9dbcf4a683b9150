/*
 * Indexes per-app byte usage by bucket sequence so that window totals need no summing of buckets.
 * Each app keeps a deque of cumulative running totals, one per appended bucket it was counted in,
 * plus `before`, the running total of its last dropped appearance; a window total is the last
 * running total minus the one just ahead of the window. `append` adds at the back, `dropOldest`
 * retires the front, and `lastSeen` keeps the newest sequence each pid was seen under an app.
 */
#include "TollwardCore/Sampling/UsageIndex.hpp"

#include <algorithm>
#include <limits>

namespace tollward {

// A two-word counter: when `low` wraps, `high` takes the carry, so low 2^64−2 plus 5 leaves low 3
// and high one larger.
void UsageIndex::Appearance::add(std::uint64_t bytes) noexcept {
    low += bytes;
    if (low < bytes) {
        ++high;
    }
}

std::uint64_t UsageIndex::Appearance::since(const Appearance& earlier) const noexcept {
    const bool borrow = low < earlier.low;
    const std::uint32_t highPart = high - earlier.high - (borrow ? 1 : 0);
    // A difference that needs the high word saturates to the uint64 maximum. Trace: low 5, high 1
    // since low 2^64−3, high 0 borrows, leaves highPart 0 and returns 8.
    return highPart > 0 ? std::numeric_limits<std::uint64_t>::max() : low - earlier.low;
}

std::deque<UsageIndex::Appearance>::const_iterator UsageIndex::App::firstFrom(
    std::uint32_t from) const {
    // Binary search for the first appearance with a sequence of at least `from`; it relies on
    // appearances being in ascending sequence order.
    return std::lower_bound(
        appearances.begin(), appearances.end(), from,
        [](const Appearance& appearance, std::uint32_t key) { return appearance.sequence < key; });
}

std::uint64_t UsageIndex::App::bytesFrom(std::deque<Appearance>::const_iterator first) const {
    // The baseline is the running total just ahead of the window, which is `before` when the
    // window starts at the front.
    const Appearance& start = first == appearances.begin() ? before : *std::prev(first);
    return appearances.back().since(start);
}

void UsageIndex::append(std::uint32_t sequence, const LedgerBucket& bucket,
                        const PidLists& pidLists) {
    for (const auto& entry : bucket.entries) {
        if (!entry.counted) {
            continue;
        }
        if (entry.label >= apps_.size()) {
            apps_.resize(entry.label + 1);
        }
        App& app = apps_[entry.label];
        // Starting from the previous running total keeps every appearance cumulative; only its
        // sequence and total change.
        Appearance through = app.appearances.empty() ? app.before : app.appearances.back();
        through.sequence = sequence;
        through.add(entry.bytes);
        app.appearances.push_back(through);
        if (entry.pids != LedgerBucket::noPids) {
            for (const std::int32_t pid : pidLists[entry.pids]) {
                app.lastSeen[pid] = sequence;
            }
        }
    }
}

void UsageIndex::dropOldest(std::uint32_t sequence, const LedgerBucket& bucket,
                            const PidLists& pidLists) {
    for (const auto& entry : bucket.entries) {
        if (!entry.counted || entry.label >= apps_.size()) {
            continue;
        }
        App& app = apps_[entry.label];
        // Only an app whose front has this very sequence is trimmed, so a repeated or mismatched
        // drop changes nothing.
        if (app.appearances.empty() || app.appearances.front().sequence != sequence) {
            continue;
        }
        app.before = app.appearances.front();
        app.appearances.pop_front();
        if (app.appearances.empty()) {
            // An app with nothing left is reset, clearing `before` and `lastSeen`, so its totals
            // restart at zero.
            app = App();
            continue;
        }
        if (entry.pids != LedgerBucket::noPids) {
            for (const std::int32_t pid : pidLists[entry.pids]) {
                const auto seen = app.lastSeen.find(pid);
                // A pid seen again in a later bucket keeps its entry.
                if (seen != app.lastSeen.end() && seen->second == sequence) {
                    app.lastSeen.erase(seen);
                }
            }
        }
    }
}

void UsageIndex::remove(std::uint32_t label) {
    if (label < apps_.size()) {
        // Resetting rather than erasing keeps every other label at its index.
        apps_[label] = App();
    }
}

std::vector<UsageIndex::Window> UsageIndex::sums(std::uint32_t from) const {
    std::vector<Window> windows;
    for (std::uint32_t label = 0; label < apps_.size(); ++label) {
        const App& app = apps_[label];
        const auto first = app.firstFrom(from);
        if (first != app.appearances.end()) {
            windows.push_back({label, first->sequence, app.bytesFrom(first)});
        }
    }
    return windows;
}

std::set<std::int32_t> UsageIndex::pids(std::uint32_t label, std::uint32_t from) const {
    std::set<std::int32_t> pids;
    if (label < apps_.size()) {
        for (const auto& [pid, seen] : apps_[label].lastSeen) {
            // A pid counts when its latest sighting is at or after `from`.
            if (seen >= from) {
                pids.insert(pids.end(), pid);
            }
        }
    }
    return pids;
}

std::uint64_t UsageIndex::total(std::uint32_t label, std::uint32_t from) const {
    if (label >= apps_.size()) {
        return 0;
    }
    const App& app = apps_[label];
    const auto first = app.firstFrom(from);
    // Zero when no appearance falls at or after `from`.
    return first == app.appearances.end() ? 0 : app.bytesFrom(first);
}

}  // namespace tollward

#include "TollwardCore/Sampling/UsageIndex.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>

namespace tollward {

namespace {

// The pids counted for `app` in a bucket's sorted pid lists, or none.
const std::vector<std::int32_t>* pidsOf(const UsageIndex::Pids& pids, std::string_view app) {
    const auto found =
        std::lower_bound(pids.begin(), pids.end(), app,
                         [](const auto& entry, std::string_view key) { return entry.first < key; });
    return found != pids.end() && found->first == app ? &found->second : nullptr;
}

}  // namespace

void UsageIndex::Sum::add(std::uint64_t bytes) noexcept {
    low += bytes;
    if (low < bytes) {
        ++high;
    }
}

std::uint64_t UsageIndex::Sum::since(const Sum& earlier) const noexcept {
    const bool borrow = low < earlier.low;
    const std::uint64_t highPart = high - earlier.high - (borrow ? 1 : 0);
    return highPart > 0 ? std::numeric_limits<std::uint64_t>::max() : low - earlier.low;
}

std::deque<UsageIndex::Appearance>::const_iterator UsageIndex::App::firstFrom(
    std::uint64_t from) const {
    return std::lower_bound(
        appearances.begin(), appearances.end(), from,
        [](const Appearance& appearance, std::uint64_t key) { return appearance.sequence < key; });
}

std::uint64_t UsageIndex::App::bytesFrom(std::deque<Appearance>::const_iterator first) const {
    const Sum& start = first == appearances.begin() ? before : std::prev(first)->through;
    return appearances.back().through.since(start);
}

void UsageIndex::append(std::uint64_t sequence, const Usage& usage, const Pids& pids) {
    for (const auto& [name, bytes] : usage) {
        App& app = apps_[name];
        Sum through = app.appearances.empty() ? app.before : app.appearances.back().through;
        through.add(bytes);
        app.appearances.push_back({sequence, through});
        if (const auto* counted = pidsOf(pids, name)) {
            for (const std::int32_t pid : *counted) {
                app.lastSeen[pid] = sequence;
            }
        }
    }
}

void UsageIndex::dropOldest(std::uint64_t sequence, const Usage& usage, const Pids& pids) {
    for (const auto& [name, bytes] : usage) {
        const auto found = apps_.find(name);
        if (found == apps_.end() || found->second.appearances.empty() ||
            found->second.appearances.front().sequence != sequence) {
            continue;
        }
        App& app = found->second;
        app.before = app.appearances.front().through;
        app.appearances.pop_front();
        if (app.appearances.empty()) {
            apps_.erase(found);
            continue;
        }
        if (const auto* counted = pidsOf(pids, name)) {
            for (const std::int32_t pid : *counted) {
                const auto seen = app.lastSeen.find(pid);
                if (seen != app.lastSeen.end() && seen->second == sequence) {
                    app.lastSeen.erase(seen);
                }
            }
        }
    }
}

void UsageIndex::remove(std::string_view app) {
    if (const auto found = apps_.find(app); found != apps_.end()) {
        apps_.erase(found);
    }
}

std::vector<AppUsage> UsageIndex::totals(std::uint64_t from) const {
    struct Ranked {
        std::uint64_t firstSequence;
        AppUsage usage;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(apps_.size());
    for (const auto& [name, app] : apps_) {
        const auto first = app.firstFrom(from);
        if (first == app.appearances.end()) {
            continue;
        }
        std::set<std::int32_t> pids;
        for (const auto& [pid, seen] : app.lastSeen) {
            if (seen >= from) {
                pids.insert(pids.end(), pid);
            }
        }
        ranked.push_back({first->sequence, {name, app.bytesFrom(first), std::move(pids)}});
    }
    // Names come sorted, as within one bucket.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(b.usage.bytes, a.firstSequence) < std::tie(a.usage.bytes, b.firstSequence);
    });
    std::vector<AppUsage> list;
    list.reserve(ranked.size());
    for (auto& entry : ranked) {
        list.push_back(std::move(entry.usage));
    }
    return list;
}

std::optional<std::pair<std::string, std::uint64_t>> UsageIndex::largest(std::uint64_t from) const {
    const std::string* name = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t firstSequence = 0;
    for (const auto& [app, entry] : apps_) {
        const auto first = entry.firstFrom(from);
        if (first == entry.appearances.end()) {
            continue;
        }
        const std::uint64_t sum = entry.bytesFrom(first);
        // As `totals` orders them: more bytes first, then the earlier first appearance, then
        // the name, which the apps come sorted by.
        if (name == nullptr || sum > bytes || (sum == bytes && first->sequence < firstSequence)) {
            name = &app;
            bytes = sum;
            firstSequence = first->sequence;
        }
    }
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::pair(*name, bytes);
}

std::uint64_t UsageIndex::total(std::string_view app, std::uint64_t from) const {
    const auto found = apps_.find(app);
    if (found == apps_.end()) {
        return 0;
    }
    const auto first = found->second.firstFrom(from);
    return first == found->second.appearances.end() ? 0 : found->second.bytesFrom(first);
}

}  // namespace tollward

// The ledger's bucket list as "ledger.json", the resets and the network it counts on.
#include <limits>
#include <memory>
#include <utility>

#include "TollwardCore/Sampling/UsageLedger.hpp"

namespace tollward {

namespace {

std::optional<UsageLedger::Bucket> bucketFromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto at = reader.requiredDouble("at");
    const auto* usage = reader.requiredObject("usage");
    const auto* pids = reader.requiredObject("pids");
    if (!reader.ok() || !at || usage == nullptr || pids == nullptr) {
        return std::nullopt;
    }
    UsageLedger::Bucket bucket{Date(*at), {}, {}};
    for (const auto& [app, bytes] : usage->items()) {
        const auto number = Json::asUInt64(bytes);
        if (!number) {
            return std::nullopt;
        }
        bucket.usage.emplace(app, *number);
    }
    for (const auto& [app, list] : pids->items()) {
        if (!list.is_array()) {
            return std::nullopt;
        }
        auto& set = bucket.pids[app];
        for (const auto& element : list) {
            const auto pid = Json::asInt32(element);
            if (!pid) {
                return std::nullopt;
            }
            set.insert(*pid);
        }
    }
    return bucket;
}

}  // namespace

std::string UsageLedger::Snapshot::encode() const {
    // A ledger that keeps every bucket, whatever its time, holds exactly these.
    UsageLedger ledger(std::numeric_limits<double>::infinity(), 0, CountDirection::both);
    ledger.restore(*this);
    return ledger.image().encode();
}

std::optional<UsageLedger::Snapshot> UsageLedger::Snapshot::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto* list = reader.requiredArray("buckets");
    auto interface = reader.optionalString("interface");
    if (!reader.ok() || list == nullptr) {
        return std::nullopt;
    }
    Snapshot snapshot;
    snapshot.interface = std::move(interface).value_or("");
    snapshot.buckets.reserve(list->size());
    for (const auto& element : *list) {
        auto bucket = bucketFromJson(element);
        if (!bucket) {
            return std::nullopt;
        }
        snapshot.buckets.push_back(std::move(*bucket));
    }
    return snapshot;
}

std::optional<UsageLedger::Snapshot> UsageLedger::Snapshot::decode(std::string_view text) {
    const auto document = Json::parseObject(text);
    return document ? fromJson(*document) : std::nullopt;
}

UsageLedger::Snapshot UsageLedger::snapshot() const {
    const LedgerImage now = image();
    Snapshot copy;
    copy.interface = interface_;
    copy.buckets.reserve(now.buckets().size());
    for (const auto& bucket : now.buckets()) {
        Bucket& published = copy.buckets.emplace_back(Bucket{bucket.at, {}, {}});
        // The entries come sorted by label: each goes in at the end.
        for (const auto& entry : bucket.content->entries) {
            if (entry.counted) {
                published.usage.emplace_hint(published.usage.end(), now.label(entry), entry.bytes);
            }
            if (const auto* pids = now.pids(entry)) {
                published.pids.emplace_hint(published.pids.end(), now.label(entry),
                                            std::set<std::int32_t>(pids->begin(), pids->end()));
            }
        }
    }
    return copy;
}

LedgerImage UsageLedger::image() const {
    std::vector<LedgerImage::Bucket> shared;
    shared.reserve(buckets_.size());
    for (const auto& kept : buckets_) {
        shared.push_back({kept.at, kept.bucket});
    }
    return {std::move(shared), labels_.values(), pidLists_.values(), interface_};
}

void UsageLedger::restore(const Snapshot& snapshot) {
    clearBuckets();
    interface_ = snapshot.interface;
    for (const auto& bucket : snapshot.buckets) {
        LedgerBucket kept;
        // Both maps are sorted by app: one pass takes the apps of either.
        auto usage = bucket.usage.begin();
        auto pids = bucket.pids.begin();
        while (usage != bucket.usage.end() || pids != bucket.pids.end()) {
            const bool takeUsage = usage != bucket.usage.end() &&
                                   (pids == bucket.pids.end() || usage->first <= pids->first);
            const bool takePids = pids != bucket.pids.end() &&
                                  (usage == bucket.usage.end() || pids->first <= usage->first);
            const std::string& app = takeUsage ? usage->first : pids->first;
            const PidList list =
                takePids ? PidList(pids->second.begin(), pids->second.end()) : PidList();
            kept.entries.push_back(
                makeEntry(app, takeUsage ? std::optional(usage->second) : std::nullopt,
                          takePids ? &list : nullptr));
            usage = takeUsage ? std::next(usage) : usage;
            pids = takePids ? std::next(pids) : pids;
        }
        // An hour of buckets is kept: no room to spare in each.
        kept.entries.shrink_to_fit();
        buckets_.push_back({bucket.at, std::make_shared<const LedgerBucket>(std::move(kept)),
                            takeSequence(), true});
        // A restored file need not be in time order.
        carriedNewest_ = later(carriedNewest_, bucket.at);
    }
    rebuildIndex();
    resetBaseline();
}

void UsageLedger::clearBuckets() {
    buckets_.clear();
    carriedNewest_.reset();
    labels_.clear();
    pidLists_.clear();
}

void UsageLedger::resetAll() {
    clearBuckets();
    rebuildIndex();
    resetBaseline();
}

bool UsageLedger::countOn(const std::string& interface) {
    if (interface.empty() || interface == interface_) {
        return false;
    }
    const bool moved = !interface_.empty();
    interface_ = interface;
    if (moved) {
        resetAll();
    }
    return moved;
}

void UsageLedger::resetBaseline() {
    previous_.clear();
    lastIngestAt_.reset();
    hasTrustedBaseline_ = false;
}

void UsageLedger::holdBaseline() noexcept {
    // Without a last call's time there is no gap to lay a new baseline after.
    lastIngestAt_.reset();
}

}  // namespace tollward

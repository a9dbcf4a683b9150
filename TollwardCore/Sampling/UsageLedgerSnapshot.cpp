// The ledger's bucket list as "ledger.json", and the two resets.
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

Json::Ordered UsageLedger::Snapshot::toJson() const {
    Json::Ordered list = Json::Ordered::array();
    for (const auto& bucket : buckets) {
        Json::Ordered usage = Json::Ordered::object();
        for (const auto& [app, bytes] : bucket.usage) {
            usage[app] = bytes;
        }
        Json::Ordered pids = Json::Ordered::object();
        for (const auto& [app, set] : bucket.pids) {
            pids[app] = Json::Ordered(set);
        }
        Json::Ordered object = Json::Ordered::object();
        object["at"] = Json::finite(bucket.at.secondsSince2001());
        object["usage"] = std::move(usage);
        object["pids"] = std::move(pids);
        list.push_back(std::move(object));
    }
    Json::Ordered document = Json::Ordered::object();
    document["buckets"] = std::move(list);
    return document;
}

std::optional<UsageLedger::Snapshot> UsageLedger::Snapshot::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto* list = reader.requiredArray("buckets");
    if (!reader.ok() || list == nullptr) {
        return std::nullopt;
    }
    Snapshot snapshot;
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

UsageLedger::StoredBucket UsageLedger::stored(const Bucket& bucket) {
    StoredBucket kept{bucket.at, {}, {}, 0};
    kept.usage.reserve(bucket.usage.size());
    for (const auto& [app, bytes] : bucket.usage) {
        kept.usage.emplace_back(app, bytes);
    }
    kept.pids.reserve(bucket.pids.size());
    for (const auto& [app, set] : bucket.pids) {
        kept.pids.emplace_back(app, std::vector<std::int32_t>(set.begin(), set.end()));
    }
    return kept;
}

UsageLedger::Bucket UsageLedger::published(const StoredBucket& bucket) {
    Bucket copy{bucket.at, {}, {}};
    copy.usage.insert(bucket.usage.begin(), bucket.usage.end());
    for (const auto& [app, pids] : bucket.pids) {
        copy.pids.emplace(app, std::set<std::int32_t>(pids.begin(), pids.end()));
    }
    return copy;
}

UsageLedger::Snapshot UsageLedger::snapshot() const {
    Snapshot copy;
    copy.buckets.reserve(buckets_.size());
    for (const auto& bucket : buckets_) {
        copy.buckets.push_back(published(bucket));
    }
    return copy;
}

void UsageLedger::restore(const Snapshot& snapshot, Date now) {
    buckets_.clear();
    for (const auto& bucket : snapshot.buckets) {
        StoredBucket kept = stored(bucket);
        kept.sequence = nextSequence_++;
        buckets_.push_back(std::move(kept));
    }
    rebuildIndex();
    resetBaseline();
    prune(now);
}

void UsageLedger::resetAll() {
    buckets_.clear();
    rebuildIndex();
    resetBaseline();
}

void UsageLedger::resetBaseline() {
    previous_.clear();
    lastIngestAt_.reset();
    hasTrustedBaseline_ = false;
}

}  // namespace tollward

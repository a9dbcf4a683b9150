/*
 * Keeps online lookup answers in a map keyed by name and moves them to and from a JSON document.
 * The document has an "entries" object; each member holds an "explanation" and a "fetchedAt" time.
 * store trims the map back to the capacity by removing the entry with the earliest fetch time.
 * load and save go through Persistence, and load falls back to an empty cache when nothing usable
 * is read.
 */
#include "TollwardCore/Online/ExplanationCache.hpp"

#include <utility>

namespace tollward {

std::optional<AppExplanation> ExplanationCache::explanation(const std::string& name) const {
    const auto found = entries_.find(name);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    // Returns a copy, so the caller can keep it after the entry is replaced.
    return found->second.explanation;
}

void ExplanationCache::store(AppExplanation explanation, const std::string& name, Date at) {
    entries_.insert_or_assign(name, Entry{std::move(explanation), at});
    // A replacement leaves the size unchanged; the loop also brings a map loaded over capacity
    // back down to it.
    while (entries_.size() > capacity) {
        auto earliest = entries_.begin();
        // Scans the whole map for each removal; on equal times the first name in key order goes,
        // since only a strictly earlier time replaces the pick.
        for (auto candidate = entries_.begin(); candidate != entries_.end(); ++candidate) {
            if (candidate->second.fetchedAt < earliest->second.fetchedAt) {
                earliest = candidate;
            }
        }
        entries_.erase(earliest);
    }
}

Json::Ordered ExplanationCache::toJson() const {
    Json::Ordered entries = Json::Ordered::object();
    for (const auto& [name, entry] : entries_) {
        Json::Ordered stored = Json::Ordered::object();
        stored["explanation"] = entry.explanation.toJson();
        stored["fetchedAt"] = Json::finite(entry.fetchedAt.secondsSince2001());
        entries[name] = std::move(stored);
    }
    Json::Ordered document = Json::Ordered::object();
    document["entries"] = std::move(entries);
    return document;
}

std::optional<ExplanationCache> ExplanationCache::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const Json::Value* entries = reader.optionalObject("entries");
    if (!reader.ok()) {
        return std::nullopt;
    }
    ExplanationCache cache;
    // An absent "entries" is not an error; one of the wrong type has already failed reader.ok().
    if (entries == nullptr) {
        return cache;
    }
    for (const auto& [name, stored] : entries->items()) {
        Json::ObjectReader entryReader(stored);
        const Json::Value* explanation = entryReader.requiredObject("explanation");
        const auto fetchedAt = entryReader.requiredDouble("fetchedAt");
        if (!entryReader.ok()) {
            // One bad entry rejects the whole document instead of loading the rest.
            return std::nullopt;
        }
        auto decoded = AppExplanation::fromJson(*explanation);
        if (!decoded) {
            return std::nullopt;
        }
        // Inserted directly rather than through store, so loading never trims.
        cache.entries_.insert_or_assign(name, Entry{std::move(*decoded), Date(*fetchedAt)});
    }
    return cache;
}

ExplanationCache ExplanationCache::load(const std::filesystem::path& directory) {
    auto cache = Persistence::load(
        Persistence::explanationsFile,
        [](std::string_view text) -> std::optional<ExplanationCache> {
            const auto document = Json::parseObject(text);
            return document ? fromJson(*document) : std::nullopt;
        },
        directory);
    // Both a missing file and one that does not decode give an empty cache.
    return cache ? std::move(*cache) : ExplanationCache();
}

void ExplanationCache::save(const std::filesystem::path& directory) const {
    Persistence::save(toJson(), Persistence::explanationsFile, directory);
}

}  // namespace tollward

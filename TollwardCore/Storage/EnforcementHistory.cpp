/*
 * Keeps each app's enforcement and ask records over a sliding window, plus the time of each app's
 * last notice, and saves and reads them as JSON. A run may begin with records and notices carried
 * over from the previous one. carryOver marks everything present as carried, and the carried
 * records stay a prefix of `records` of length carriedRecords_. prune, moveBack, selected and
 * shouldSendNotice treat that prefix and carriedNotices_ apart from this run's entries, until
 * settleCarried shifts the carried times back past a clock change and merges them in.
 */
#include "TollwardCore/Storage/EnforcementHistory.hpp"

#include <algorithm>
#include <utility>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<EnforcementHistory::Kind, 2> kindRawValues{{
    {EnforcementHistory::Kind::enforced, "enforced"},
    {EnforcementHistory::Kind::asked, "asked"},
}};
static_assert(isCompleteRawValueTable(kindRawValues, EnforcementHistory::allKinds));

// Saturating, so many large counts stop at the top of uint64 instead of wrapping to a small sum.
std::uint64_t sumOfBytes(const std::vector<const EnforcementHistory::Record*>& records) {
    std::uint64_t sum = 0;
    for (const auto* record : records) {
        sum = Numeric::saturatingAdd(sum, record->bytes);
    }
    return sum;
}

// A missing required key fails the reader, and value_or only fills the record until ok() rejects
// it. An unknown action or kind text fails too, while an absent one stays unset.
std::optional<EnforcementHistory::Record> decodeRecord(const Json::Value& value) {
    Json::ObjectReader reader(value);
    EnforcementHistory::Record record;
    record.app = reader.requiredString("app").value_or("");
    record.at = Date(reader.requiredDouble("at").value_or(0));
    record.bytes = reader.requiredUInt64("bytes").value_or(0);
    if (const auto raw = reader.optionalString("action")) {
        record.action = enforcementActionFromRawValue(*raw);
        if (!record.action) {
            reader.fail();
        }
    }
    record.ruleLabel = reader.optionalString("ruleLabel");
    record.loopBreaker = reader.optionalBool("loopBreaker");
    if (const auto raw = reader.optionalString("kind")) {
        record.kind = EnforcementHistory::kindFromRawValue(*raw);
        if (!record.kind) {
            reader.fail();
        }
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return record;
}

}  // namespace

std::string_view EnforcementHistory::rawValue(Kind kind) noexcept {
    return rawValueIn(kindRawValues, kind);
}

std::optional<EnforcementHistory::Kind> EnforcementHistory::kindFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(kindRawValues, raw);
}

void EnforcementHistory::record(const std::string& app, std::uint64_t bytes, Date at,
                                std::optional<EnforcementAction> action,
                                std::optional<std::string> ruleLabel, bool loopBreaker, Kind kind) {
    // Pruning only this run's side leaves the carried prefix untouched. The new record goes after
    // every other.
    prune(at, false);
    records.push_back(Record{app, at, bytes, action, std::move(ruleLabel),
                             loopBreaker ? std::optional<bool>(true) : std::nullopt, kind});
}

// Works on one side only: the carried prefix when `carried`, else the rest. Example: with records
// c1,c2,n1,n2 and two carried, an old c1 leaves kept at index 1. The carried count becomes 1, and
// erase(kept, split) removes one slot, giving c2,n1,n2 with the prefix still together.
void EnforcementHistory::prune(Date now, bool carried) {
    const Date recordCutoff = now.adding(-windowSeconds);
    const auto split = records.begin() + static_cast<std::ptrdiff_t>(carriedCount());
    const auto first = carried ? records.begin() : split;
    const auto last = carried ? split : records.end();
    const auto kept =
        std::remove_if(first, last, [&](const Record& record) { return record.at < recordCutoff; });
    if (carried) {
        carriedRecords_ = static_cast<std::size_t>(kept - records.begin());
    }
    records.erase(kept, last);
    const Date noticeCutoff = now.adding(-noticeIntervalSeconds);
    // A notice goes only when it is older than the interval and on the same side as `carried`.
    // Dropping it from carriedNotices_ keeps that set a subset of lastNoticeAt's keys.
    std::erase_if(lastNoticeAt, [&](const auto& entry) {
        if (!(entry.second < noticeCutoff) || carriedNotices_.contains(entry.first) != carried) {
            return false;
        }
        carriedNotices_.erase(entry.first);
        return true;
    });
}

// Clamped so callers never index past the end, even when carriedRecords_ exceeds the record count.
std::size_t EnforcementHistory::carriedCount() const noexcept {
    return std::min(carriedRecords_, records.size());
}

// Shifts only this run's times back after a clock change. Carried times are shifted by
// settleCarried instead.
void EnforcementHistory::moveBack(double seconds) {
    for (std::size_t index = carriedCount(); index < records.size(); ++index) {
        records[index].at = records[index].at.adding(-seconds);
    }
    for (auto& [app, at] : lastNoticeAt) {
        if (!carriedNotices_.contains(app)) {
            at = at.adding(-seconds);
        }
    }
}

// Marks every record and notice present as carried. Anything this run had already added before the
// call would be carried too.
void EnforcementHistory::carryOver() {
    carriedRecords_ = records.size();
    carriedNotices_.clear();
    for (const auto& [app, at] : lastNoticeAt) {
        carriedNotices_.insert(app);
    }
}

// The newest time among the carried records and carried notices, or absent when nothing is
// carried.
std::optional<Date> EnforcementHistory::carriedNewest() const {
    std::optional<Date> latest;
    for (std::size_t index = 0; index < carriedCount(); ++index) {
        latest = later(latest, records[index].at);
    }
    for (const std::string& app : carriedNotices_) {
        if (const auto found = lastNoticeAt.find(app); found != lastNoticeAt.end()) {
            latest = later(latest, found->second);
        }
    }
    return latest;
}

void EnforcementHistory::pruneCarried() {
    // The carried records come first, in the order the last run made them.
    if (const std::size_t carried = carriedCount(); carried > 0) {
        // The newest carried record serves as `now`, so carried entries are pruned by the previous
        // run's clock rather than the current one.
        prune(records[carried - 1].at, true);
    }
}

// Moves carried times later than `start` back by `seconds`, then ends the carried state so every
// entry counts as this run's.
void EnforcementHistory::settleCarried(Date start, double seconds) {
    bool moved = false;
    for (std::size_t index = 0; index < carriedCount(); ++index) {
        if (records[index].at > start) {
            records[index].at = records[index].at.adding(-seconds);
            moved = true;
        }
    }
    for (auto& [app, at] : lastNoticeAt) {
        if (carriedNotices_.contains(app) && at > start) {
            at = at.adding(-seconds);
        }
    }
    carriedRecords_ = 0;
    carriedNotices_.clear();
    // Moved among the records that stayed, they may have left their order.
    if (moved) {
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& a, const Record& b) { return sortsBefore(a.at, b.at); });
    }
}

// Records of `app` and `kind` inside the window ending at `now`, in stored order. A carried record
// dated after `now` is skipped until it is settled.
std::vector<const EnforcementHistory::Record*> EnforcementHistory::selected(const std::string& app,
                                                                            Date now,
                                                                            Kind kind) const {
    const Date cutoff = now.adding(-windowSeconds);
    std::vector<const Record*> result;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Record& record = records[index];
        const bool carriedAhead = index < carriedRecords_ && record.at > now;
        if (record.app == app && record.at >= cutoff && !carriedAhead &&
            record.effectiveKind() == kind) {
            result.push_back(&record);
        }
    }
    return result;
}

std::size_t EnforcementHistory::count(const std::string& app, Date now) const {
    return selected(app, now, Kind::enforced).size();
}

std::uint64_t EnforcementHistory::wastedBytes(const std::string& app, Date now) const {
    return sumOfBytes(selected(app, now, Kind::enforced));
}

std::size_t EnforcementHistory::askCount(const std::string& app, Date now) const {
    return selected(app, now, Kind::asked).size();
}

std::uint64_t EnforcementHistory::askedBytes(const std::string& app, Date now) const {
    return sumOfBytes(selected(app, now, Kind::asked));
}

// Narrows the ask count to `within` seconds. The window of selected still applies, so a `within`
// longer than windowSeconds counts no more.
std::size_t EnforcementHistory::askCount(const std::string& app, Date now, double within) const {
    const Date cutoff = now.adding(-within);
    const auto asks = selected(app, now, Kind::asked);
    return static_cast<std::size_t>(
        std::count_if(asks.begin(), asks.end(), [&](const Record* r) { return r->at >= cutoff; }));
}

// A copy of the last enforced record in stored order within the window.
std::optional<EnforcementHistory::Record> EnforcementHistory::lastRecord(const std::string& app,
                                                                         Date now) const {
    const auto enforced = selected(app, now, Kind::enforced);
    if (enforced.empty()) {
        return std::nullopt;
    }
    return *enforced.back();
}

// True with at least two enforcements inside the window.
bool EnforcementHistory::isRepeatOffender(const std::string& app, Date now) const {
    return count(app, now) > 1;
}

// True when the app was never noticed, when its carried notice lies after `now`, or when the
// interval has passed since its last notice.
bool EnforcementHistory::shouldSendNotice(const std::string& app, Date now) const {
    const auto found = lastNoticeAt.find(app);
    return found == lastNoticeAt.end() || (carriedNotices_.contains(app) && found->second > now) ||
           now.secondsSince(found->second) >= noticeIntervalSeconds;
}

// Overwrites the time and makes the entry this run's, so later moves and prunes treat it as such.
void EnforcementHistory::markNoticed(const std::string& app, Date at) {
    lastNoticeAt[app] = at;
    carriedNotices_.erase(app);
}

// Each optional record key is written only when set, and the notices become one object keyed by
// app name.
Json::Ordered EnforcementHistory::toJson() const {
    Json::Ordered list = Json::Ordered::array();
    for (const auto& record : records) {
        Json::Ordered object = Json::Ordered::object();
        object["app"] = record.app;
        object["at"] = Json::finite(record.at.secondsSince2001());
        object["bytes"] = record.bytes;
        if (record.action) {
            object["action"] = std::string(tollward::rawValue(*record.action));
        }
        if (record.ruleLabel) {
            object["ruleLabel"] = *record.ruleLabel;
        }
        if (record.loopBreaker) {
            object["loopBreaker"] = *record.loopBreaker;
        }
        if (record.kind) {
            object["kind"] = std::string(rawValue(*record.kind));
        }
        list.push_back(std::move(object));
    }
    Json::Ordered notices = Json::Ordered::object();
    for (const auto& [app, at] : lastNoticeAt) {
        notices[app] = Json::finite(at.secondsSince2001());
    }
    Json::Ordered document = Json::Ordered::object();
    document["records"] = std::move(list);
    document["lastNoticeAt"] = std::move(notices);
    return document;
}

// Any bad record or non-number notice time rejects the whole file. An absent "records" or
// "lastNoticeAt" just leaves that part empty.
std::optional<EnforcementHistory> EnforcementHistory::fromJson(std::string_view text) {
    const auto document = Json::parseObject(text);
    if (!document) {
        return std::nullopt;
    }
    Json::ObjectReader reader(*document);
    EnforcementHistory history;
    if (const Json::Value* list = reader.optionalArray("records")) {
        for (const auto& item : *list) {
            auto record = decodeRecord(item);
            if (!record) {
                return std::nullopt;
            }
            history.records.push_back(std::move(*record));
        }
    }
    if (const Json::Value* notices = reader.optionalObject("lastNoticeAt")) {
        for (const auto& [app, value] : notices->items()) {
            const auto seconds = Json::asDouble(value);
            if (!seconds) {
                return std::nullopt;
            }
            history.lastNoticeAt[app] = Date(*seconds);
        }
    }
    if (!reader.ok()) {
        return std::nullopt;
    }
    return history;
}

}  // namespace tollward

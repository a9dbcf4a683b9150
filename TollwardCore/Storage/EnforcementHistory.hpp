#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"

namespace tollward {

// What the program did on its own to each app in the last 6 hours, and when it last told the
// user that an app keeps coming back. Every query looks only at its own window, so records
// older than that may linger until the next one is added. A record or notice carried over from
// the last run that lies later than the query's time counts in no window and holds nothing: the
// clock it is judged by may not be right yet.
class EnforcementHistory {
public:
    static constexpr double windowSeconds = 21600.0;
    static constexpr double noticeIntervalSeconds = 3600.0;

    enum class Kind { enforced, asked };
    static constexpr std::array<Kind, 2> allKinds{Kind::enforced, Kind::asked};
    [[nodiscard]] static std::string_view rawValue(Kind kind) noexcept;
    [[nodiscard]] static std::optional<Kind> kindFromRawValue(std::string_view raw) noexcept;

    struct Record {
        std::string app;
        Date at;
        std::uint64_t bytes = 0;
        std::optional<EnforcementAction> action;
        std::optional<std::string> ruleLabel;
        std::optional<bool> loopBreaker;
        std::optional<Kind> kind;

        // Records from before kinds existed count as enforcements.
        [[nodiscard]] Kind effectiveKind() const noexcept { return kind.value_or(Kind::enforced); }
        bool operator==(const Record&) const = default;
    };

    std::vector<Record> records;
    std::map<std::string, Date> lastNoticeAt;

    // Drops what has left the windows as of `at`, then appends; `loopBreaker` false is stored
    // as absent.
    void record(const std::string& app, std::uint64_t bytes, Date at,
                std::optional<EnforcementAction> action, std::optional<std::string> ruleLabel,
                bool loopBreaker, Kind kind);

    [[nodiscard]] std::size_t count(const std::string& app, Date now) const;
    // Byte sums stop at the largest value rather than wrap.
    [[nodiscard]] std::uint64_t wastedBytes(const std::string& app, Date now) const;
    [[nodiscard]] std::size_t askCount(const std::string& app, Date now) const;
    [[nodiscard]] std::uint64_t askedBytes(const std::string& app, Date now) const;
    // Asks within the last `within` seconds, never beyond the 6-hour window.
    [[nodiscard]] std::size_t askCount(const std::string& app, Date now, double within) const;
    [[nodiscard]] std::optional<Record> lastRecord(const std::string& app, Date now) const;
    [[nodiscard]] bool isRepeatOffender(const std::string& app, Date now) const;
    [[nodiscard]] bool shouldSendNotice(const std::string& app, Date now) const;
    void markNoticed(const std::string& app, Date at);

    // Takes every record and notice as carried over from the last run: until `settleCarried`
    // they are neither moved back nor pruned by this run's clock, as it may not be right yet.
    void carryOver();
    // The latest time carried over; absent when nothing is.
    [[nodiscard]] std::optional<Date> carriedNewest() const;
    // Drops what was carried over that the last run would itself have pruned at its last
    // record, the newest it stamped by the clock it had: records are kept in the order made.
    void pruneCarried();
    // Moves what this run recorded back by `seconds`: the clock was set back that far.
    void moveBack(double seconds);
    // Moves what was carried over that lies later than `start` back by `seconds` and takes it
    // all as this run's from here on, the records in time order again.
    void settleCarried(Date start, double seconds);

    // The "enforcement-history.json" document, and back; absent when any part is malformed.
    [[nodiscard]] Json::Ordered toJson() const;
    [[nodiscard]] static std::optional<EnforcementHistory> fromJson(std::string_view text);

    // What is kept; whether it was carried over is no part of it.
    bool operator==(const EnforcementHistory& other) const {
        return records == other.records && lastNoticeAt == other.lastNoticeAt;
    }

private:
    // Drops the records and notices that are (`carried`), or are not, carried over and have
    // left their windows as of `now`.
    void prune(Date now, bool carried);
    // How many of the first records are carried over.
    [[nodiscard]] std::size_t carriedCount() const noexcept;
    [[nodiscard]] std::vector<const Record*> selected(const std::string& app, Date now,
                                                      Kind kind) const;

    // The first records, in order, and the apps whose notice was carried over.
    std::size_t carriedRecords_ = 0;
    std::set<std::string> carriedNotices_;
};

}  // namespace tollward

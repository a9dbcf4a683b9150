#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TollwardCore/AppUsage.hpp"
#include "TollwardCore/ConnectionSample.hpp"
#include "TollwardCore/CountDirection.hpp"
#include "TollwardCore/Date.hpp"
#include "TollwardCore/ProcessEntry.hpp"

namespace tollward {

// Turns successive traffic snapshots into per-app byte counts: each call counts what every
// connection's cumulative counters grew since the previous call and files it as one time-stamped
// bucket; queries sum the buckets of their window afresh. One owner, one thread.
class UsageLedger {
public:
    // What one `ingest` call counted.
    struct Bucket {
        Date at;
        std::map<std::string, std::uint64_t, std::less<>> usage;
        std::map<std::string, std::set<std::int32_t>, std::less<>> pids;

        bool operator==(const Bucket&) const = default;
    };

    // The process of a pid in this tick's table, or null; the pointer is read only during the call.
    using Resolve = std::function<const ProcessEntry*(std::int32_t pid)>;

    UsageLedger(double retentionSeconds, double sampleInterval, CountDirection direction);
    UsageLedger(const UsageLedger&) = delete;
    UsageLedger& operator=(const UsageLedger&) = delete;

    // Counts the growth of every sample since the previous call and appends its bucket; returns
    // the totals over the whole retention.
    std::vector<AppUsage> ingest(const std::vector<ConnectionSample>& samples, Date now,
                                 const Resolve& resolve);

    // Apps of the buckets within `window` seconds before `now` (at most the retention), largest
    // first.
    [[nodiscard]] std::vector<AppUsage> totals(double window, Date now) const;
    [[nodiscard]] std::uint64_t total(std::string_view app, double window, Date now) const;

    // Forgets what was counted for the app; its next growth counts from zero.
    void clear(std::string_view app);

    [[nodiscard]] double retentionSeconds() const noexcept { return retentionSeconds_; }
    void setRetention(double seconds, Date now);
    void setSampleInterval(double seconds) noexcept { sampleInterval_ = seconds; }
    [[nodiscard]] CountDirection direction() const noexcept { return direction_; }
    // Takes effect at the next `ingest`.
    void setDirection(CountDirection direction) noexcept { direction_ = direction; }

private:
    struct Counters {
        std::uint64_t bytesIn = 0;
        std::uint64_t bytesOut = 0;
        Date seenAt;
    };

    // Calls further apart than this lay a new baseline instead of counting across the pause.
    [[nodiscard]] double gapLimit() const noexcept;
    // How long the counters of a connection missing from the samples are kept.
    [[nodiscard]] double keepLimit() const noexcept;
    // The growth of one sample by `direction_`, or absent when it is not counted at all.
    [[nodiscard]] std::optional<std::uint64_t> growth(const ConnectionSample& sample,
                                                      const std::string& key) const;
    void prune(Date now);

    double retentionSeconds_;
    CountDirection direction_;
    std::unordered_map<std::string, Counters> previous_;
    std::deque<Bucket> buckets_;
    std::optional<Date> lastIngestAt_;
    double sampleInterval_;
    bool hasTrustedBaseline_ = false;
};

}  // namespace tollward

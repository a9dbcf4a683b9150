/*
 * Keeps the record of one app's SIGSTOP pause: its pids with parallel start-time identities, the
 * breach bytes and the pause time. Records are merged with add, pruned with forget, timed with
 * secondsLeft, and written to and read from JSON entries. starts may be shorter than pids in
 * records from older files, and each method tolerates that.
 */
#include "TollwardCore/Enforcement/SuspendedApp.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace tollward {

SuspendedApp::SuspendedApp(std::string appLabel, std::vector<std::int32_t> pausedPids,
                           std::uint64_t breachBytes, Date pausedAt,
                           std::vector<std::string> identities)
    : app(std::move(appLabel)),
      pids(std::move(pausedPids)),
      starts(std::move(identities)),
      bytes(breachBytes),
      at(pausedAt) {}

// Fixed notation gives the shortest exact decimal with no exponent; a whole time such as
// 1700000000 prints without a point, so ".0" is appended, giving "sync-1700000000.0".
std::string SuspendedApp::id() const {
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), at.unixTime(),
                                      std::chars_format::fixed);
    std::string seconds(buffer.data(), result.ptr);
    if (seconds.find_first_not_of("-0123456789") == std::string::npos) {
        seconds += ".0";
    }
    return app + "-" + seconds;
}

std::optional<std::string> SuspendedApp::start(std::int32_t pid) const {
    const auto found = std::find(pids.begin(), pids.end(), pid);
    if (found == pids.end()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(found - pids.begin());
    // Positions beyond the stored identities, as in older records, have none.
    if (index >= starts.size()) {
        return std::nullopt;
    }
    return starts[index];
}

// Counts from the newest pause among the app's entries. Example: pauseSeconds 300 and a pause
// 100.4 s ago leave 199.6, rounded up to 200; a clock set back before the pause is capped at 300.
std::int64_t SuspendedApp::secondsLeft(const std::vector<SuspendedApp>& list, std::string_view app,
                                       Date now, std::int64_t pauseSeconds) {
    std::optional<Date> latest;
    for (const SuspendedApp& entry : list) {
        if (entry.app == app) {
            latest = later(latest, entry.at);
        }
    }
    // An app with no entry is not paused, so no time is left.
    if (!latest) {
        return 0;
    }
    const double left = static_cast<double>(pauseSeconds) - now.secondsSince(*latest);
    // A clock set back since the pause gives more than the whole pause, which it never lasts.
    if (!(left > 0.0)) {
        return 0;
    }
    return left >= static_cast<double>(pauseSeconds) ? pauseSeconds
                                                     : static_cast<std::int64_t>(std::ceil(left));
}

bool SuspendedApp::forget(const std::set<std::int32_t>& gone) {
    std::vector<std::int32_t> keptPids;
    std::vector<std::string> keptStarts;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        if (gone.contains(pids[i])) {
            continue;
        }
        keptPids.push_back(pids[i]);
        // Older files hold fewer identities than pids; the missing ones stay missing.
        if (i < starts.size()) {
            keptStarts.push_back(starts[i]);
        }
    }
    const bool changed = keptPids.size() != pids.size();
    pids = std::move(keptPids);
    starts = std::move(keptStarts);
    return changed;
}

void SuspendedApp::add(const SuspendedApp& later) {
    // Older files hold fewer identities than pids: line them up before adding.
    starts.resize(pids.size());
    for (std::size_t i = 0; i < later.pids.size(); ++i) {
        // Pids already listed keep their old identity; a new pid whose identity is missing gets
        // "".
        if (std::find(pids.begin(), pids.end(), later.pids[i]) == pids.end()) {
            pids.push_back(later.pids[i]);
            starts.push_back(i < later.starts.size() ? later.starts[i] : "");
        }
    }
    // Time and bytes are taken over even when no new pid was added, so the pause is timed from the
    // later one.
    bytes = later.bytes;
    at = later.at;
}

Json::Ordered SuspendedApp::toJson() const {
    Json::Ordered object = Json::Ordered::object();
    object["app"] = app;
    object["pids"] = pids;
    object["starts"] = starts;
    object["bytes"] = bytes;
    // Stored as seconds since 2001, while id uses Unix time.
    object["at"] = Json::finite(at.secondsSince2001());
    return object;
}

std::optional<SuspendedApp> SuspendedApp::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    auto app = reader.requiredString("app");
    std::vector<std::int32_t> pids;
    // One pid that is not an int32 rejects the whole entry at once, whereas missing fields are
    // collected by the reader and checked by ok below.
    if (const Json::Value* values = reader.requiredArray("pids")) {
        for (const auto& item : *values) {
            const auto pid = Json::asInt32(item);
            if (!pid) {
                return std::nullopt;
            }
            pids.push_back(*pid);
        }
    }
    std::vector<std::string> starts;
    // starts may be absent, giving an empty list.
    if (const Json::Value* values = reader.optionalArray("starts")) {
        for (const auto& item : *values) {
            auto identity = Json::asString(item);
            if (!identity) {
                return std::nullopt;
            }
            starts.push_back(std::move(*identity));
        }
    }
    const auto bytes = reader.requiredUInt64("bytes");
    const auto at = reader.requiredDouble("at");
    if (!reader.ok()) {
        return std::nullopt;
    }
    // After ok, app, bytes and at are all present.
    return SuspendedApp(std::move(*app), std::move(pids), *bytes, Date(*at), std::move(starts));
}

}  // namespace tollward

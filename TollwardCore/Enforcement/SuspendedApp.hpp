#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"

namespace tollward {

// An app whose processes were paused with SIGSTOP, kept so that they can be resumed from the
// panel, at quit, or at the next start when the program died without its clean-up.
struct SuspendedApp {
    std::string app;
    // The processes that accepted SIGSTOP, in signalling order.
    std::vector<std::int32_t> pids;
    // The start time of each pid, parallel to `pids`; "" where it could not be read.
    std::vector<std::string> starts;
    std::uint64_t bytes = 0;  // of the breach; 0 for a pause the user asked for
    Date at;

    SuspendedApp(std::string appLabel, std::vector<std::int32_t> pausedPids,
                 std::uint64_t breachBytes, Date pausedAt,
                 std::vector<std::string> identities = {});

    // "<app>-<Unix time>", the time as its shortest exact decimal with a fraction part.
    [[nodiscard]] std::string id() const;
    // The stored identity of the pid's first position, if any.
    [[nodiscard]] std::optional<std::string> start(std::int32_t pid) const;
    // Whole seconds until the app's pause of `pauseSeconds` is up, counted from its latest
    // entry in `list`, between 0 and `pauseSeconds`.
    [[nodiscard]] static std::int64_t secondsLeft(const std::vector<SuspendedApp>& list,
                                                  std::string_view app, Date now,
                                                  std::int64_t pauseSeconds);
    // Drops the pids in `gone` with their identities; true when one was listed.
    bool forget(const std::set<std::int32_t>& gone);
    // Takes in a later pause of the app: its pids that are not listed yet, with their
    // identities, and its time and bytes, since its resume shell runs for all of them.
    void add(const SuspendedApp& later);

    // One entry of "suspended.json", and back; absent when it is malformed.
    [[nodiscard]] Json::Ordered toJson() const;
    [[nodiscard]] static std::optional<SuspendedApp> fromJson(const Json::Value& value);

    bool operator==(const SuspendedApp&) const = default;
};

}  // namespace tollward

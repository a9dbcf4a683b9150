#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Enforcement/Enforcer.hpp"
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
    // The pids that are alive and still the processes that were paused.
    [[nodiscard]] std::vector<std::int32_t> verifiedLivePIDs(Enforcer& enforcer) const;

    // The "suspended.json" document, and back; absent when any entry is malformed.
    [[nodiscard]] static Json::Ordered toJson(const std::vector<SuspendedApp>& list);
    [[nodiscard]] static std::optional<std::vector<SuspendedApp>> listFromJson(
        std::string_view text);

    bool operator==(const SuspendedApp&) const = default;
};

}  // namespace tollward

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/AppPolicy.hpp"
#include "TollwardCore/Storage/EnforcementHistory.hpp"

namespace tollward {

// What the last six hours of enforcement history and the app's current state say about why
// the program did or did not act on one app.
struct AppActionSummary {
    int enforcementCount = 0;
    std::uint64_t wastedBytesFloor = 0;  // a lower bound of what the restarts cost
    int askCount = 0;
    std::uint64_t askedBytesFloor = 0;
    std::optional<EnforcementHistory::Record> lastRecord;  // the last enforcement
    bool loopBreakerActive = false;
    std::optional<std::string> protectedReason;
    AppPolicy policy = AppPolicy::global;
    bool isChronic = false;
    std::optional<Date> snoozedUntil;
    bool isSuspended = false;
    bool allowedUntilTransferEnds = false;
    std::optional<Date> mutedUntil;

    AppActionSummary() = default;
    // The app's enforcements and asks within the 6-hour window of `history` as of `now`; the
    // other values are taken as given.
    AppActionSummary(const std::string& app, const EnforcementHistory& history, Date now,
                     AppPolicy policy, bool isChronic, std::optional<Date> snoozedUntil,
                     bool isSuspended, std::optional<std::string> protectedReason,
                     bool allowedUntilTransferEnds, std::optional<Date> mutedUntil);

    bool operator==(const AppActionSummary&) const = default;
};

}  // namespace tollward

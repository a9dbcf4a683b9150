/*
 * Builds an app's summary. It asks EnforcementHistory for the enforcement and ask counts, the byte
 * floors and the last record as of now, and copies the rest of the app's state as given.
 */
#include "TollwardCore/Warnings/AppActionSummary.hpp"

#include <algorithm>
#include <climits>
#include <utility>

namespace tollward {

namespace {

// Saturates at INT_MAX, so a huge history count cannot wrap when it is narrowed to int.
int countAsInt(std::size_t count) {
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

}  // namespace

// loopBreakerActive is set when there is more than one enforcement in the window. It reads
// enforcementCount, so it depends on that member being declared, and therefore initialised, before
// it.
AppActionSummary::AppActionSummary(const std::string& app, const EnforcementHistory& history,
                                   Date now, AppPolicy policy_, bool isChronic_,
                                   std::optional<Date> snoozedUntil_, bool isSuspended_,
                                   std::optional<std::string> protectedReason_,
                                   bool allowedUntilTransferEnds_, std::optional<Date> mutedUntil_)
    : enforcementCount(countAsInt(history.count(app, now))),
      wastedBytesFloor(history.wastedBytes(app, now)),
      askCount(countAsInt(history.askCount(app, now))),
      askedBytesFloor(history.askedBytes(app, now)),
      lastRecord(history.lastRecord(app, now)),
      loopBreakerActive(enforcementCount > 1),
      protectedReason(std::move(protectedReason_)),
      policy(policy_),
      isChronic(isChronic_),
      snoozedUntil(snoozedUntil_),
      isSuspended(isSuspended_),
      allowedUntilTransferEnds(allowedUntilTransferEnds_),
      mutedUntil(mutedUntil_) {}

}  // namespace tollward

/*
 * Delegates to the ledger for the app's traffic over the last windowSeconds, and to the calendar
 * for the next midnight that ends a daily mute.
 */
#include "TollwardCore/Enforcement/BlockedAppTrigger.hpp"

namespace tollward::BlockedAppTrigger {

std::uint64_t usage(const std::string& app, const UsageLedger& ledger, Date at) {
    return ledger.total(app, windowSeconds, at);
}

Date muteDeadline(Date after, const Calendar& calendar) {
    return calendar.nextMidnight(after);
}

}  // namespace tollward::BlockedAppTrigger

/*
 * Places a blocked app's mute deadline at the calendar's next midnight after the given time.
 */
#include "TollwardCore/BlockedAppTrigger.hpp"

namespace tollward::BlockedAppTrigger {

Date muteDeadline(Date after, const Calendar& calendar) {
    return calendar.nextMidnight(after);
}

}  // namespace tollward::BlockedAppTrigger

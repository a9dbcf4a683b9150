/*
 * Gives the current wall-clock time as a Date built from seconds since the Unix epoch.
 */
#include "TollwardCore/Platform/SystemClock.hpp"

#include <chrono>

namespace tollward {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // duration<double> keeps the fraction, so 1500 ms gives 1.5.
    return Date::fromUnixTime(std::chrono::duration<double>(sinceEpoch).count());
}

}  // namespace tollward

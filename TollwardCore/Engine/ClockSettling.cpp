#include "TollwardCore/Engine/ClockSettling.hpp"

namespace tollward::ClockSettling {

double stepBack(std::optional<Date> latest, Date start) noexcept {
    if (!latest) {
        return 0.0;
    }
    const double step = latest->secondsSince(start);
    // Also 0 for a time that is not a number.
    return step > 0.0 ? step : 0.0;
}

}  // namespace tollward::ClockSettling

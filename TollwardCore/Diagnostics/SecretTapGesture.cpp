#include "TollwardCore/Diagnostics/SecretTapGesture.hpp"

namespace tollward {

SecretTapGesture::Outcome SecretTapGesture::advance(int count, std::optional<Date> lastTapAt,
                                                    Date now) noexcept {
    // Written as "not within" so that an unordered time (NaN) starts a new series.
    if (!lastTapAt || !(now.secondsSince(*lastTapAt) < resetAfterSeconds)) {
        return Outcome::counting(1);
    }
    const int taps = count < requiredTaps ? count + 1 : requiredTaps;
    return taps >= requiredTaps ? Outcome::triggered() : Outcome::counting(taps);
}

}  // namespace tollward

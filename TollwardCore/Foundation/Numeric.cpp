#include "TollwardCore/Foundation/Numeric.hpp"

#include <cmath>
#include <limits>

namespace tollward::Numeric {

namespace {

template <typename Int>
Int clampTo(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    // The largest value as a double rounds up past the range, so compare against 2^N exactly.
    constexpr double above = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    if (value >= above) {
        return std::numeric_limits<Int>::max();
    }
    if (value <= lowest) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(value);
}

}  // namespace

std::uint64_t clampToUInt64(double value) noexcept {
    return clampTo<std::uint64_t>(value);
}
std::int64_t clampToInt64(double value) noexcept {
    return clampTo<std::int64_t>(value);
}
std::int32_t clampToInt32(double value) noexcept {
    return clampTo<std::int32_t>(value);
}

}  // namespace tollward::Numeric

#pragma once

#include <cstdint>

// Conversions of doubles from files or arithmetic into integers that never hit undefined
// behaviour: NaN becomes 0 and values beyond the range are clamped to its ends.
namespace tollward::Numeric {

[[nodiscard]] std::uint64_t clampToUInt64(double value) noexcept;
[[nodiscard]] std::int64_t clampToInt64(double value) noexcept;
[[nodiscard]] std::int32_t clampToInt32(double value) noexcept;

// a + b, or the largest value when the sum would overflow.
[[nodiscard]] constexpr std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) noexcept {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace tollward::Numeric

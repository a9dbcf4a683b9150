/*
 * Clamping turns a double into an integer type by truncating toward zero, so 1234.9 becomes 1234.
 * Values below or above the range go to the nearer bound. NaN gives 0 for the unsigned type.
 * saturatingAdd stops at the maximum instead of wrapping.
 */
#include "TollwardCore/Foundation/Numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

TEST(NumericTests, ClampingNeverOverflows) {
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(Numeric::clampToUInt64(std::nan("")), 0u);
    EXPECT_EQ(Numeric::clampToUInt64(-5.0), 0u);
    EXPECT_EQ(Numeric::clampToUInt64(HUGE_VAL), u64max);
    // 18446744073709551616.0 is 2^64, the first double past UINT64_MAX, since that maximum cannot
    // be held exactly.
    EXPECT_EQ(Numeric::clampToUInt64(18446744073709551616.0), u64max);
    EXPECT_EQ(Numeric::clampToUInt64(1234.9), 1234u);
    EXPECT_EQ(Numeric::clampToInt32(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Numeric::clampToInt32(-3e9), std::numeric_limits<std::int32_t>::min());
    // 9223372036854775808.0 is 2^63, one past INT64_MAX.
    EXPECT_EQ(Numeric::clampToInt64(9223372036854775808.0),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Numeric::clampToInt64(-HUGE_VAL), std::numeric_limits<std::int64_t>::min());
}

TEST(NumericTests, SaturatingAdd) {
    constexpr auto u64max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(Numeric::saturatingAdd(u64max - 1, 1), u64max);
    EXPECT_EQ(Numeric::saturatingAdd(u64max, 1), u64max);
    EXPECT_EQ(Numeric::saturatingAdd(2, 3), 5u);
}

}  // namespace
}  // namespace tollward

/*
 * Prints doubles through to_chars, which ignores the locale.
 */
#include "TollwardCore/Foundation/DecimalText.hpp"

#include <array>
#include <charconv>

namespace tollward {

std::string DecimalText::fixed(double value, int decimals) {
    std::array<char, 400> buffer{};
    // The buffer has room for the largest double's 309 integer digits, plus the point and the
    // decimals.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    // to_chars writes no terminator, so the text ends at result.ptr.
    return std::string(buffer.data(), result.ptr);
}

}  // namespace tollward

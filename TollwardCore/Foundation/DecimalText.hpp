#pragma once

#include <string>

namespace tollward::DecimalText {

// Fixed-point text with `decimals` digits after a point, as the C locale prints it, whatever
// the user's locale.
[[nodiscard]] std::string fixed(double value, int decimals);

}  // namespace tollward::DecimalText

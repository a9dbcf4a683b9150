/*
 * Builds the key "pid|connection", either as a new string or into a caller's buffer. The buffer's
 * old contents are replaced, so it can be reused: pid 412 with connection "a<->b" gives
 * "412|a<->b".
 */
#include "TollwardCore/Sampling/ConnectionSample.hpp"

#include <array>
#include <charconv>

namespace tollward {

std::string ConnectionSample::key() const {
    std::string text;
    writeKey(text);
    return text;
}

void ConnectionSample::writeKey(std::string& buffer) const {
    std::array<char, 16> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), pid);
    buffer.assign(digits.data(), written.ptr);
    buffer.push_back('|');
    buffer.append(connection);
}

}  // namespace tollward

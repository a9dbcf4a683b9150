/*
 * Parses dotted-quad IPv4 text into four octets and classifies the address by its first two
 * octets.
 */
#include "TollwardCore/Sampling/IPv4.hpp"

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward {

std::optional<IPv4> IPv4::parse(std::string_view text) noexcept {
    std::array<std::uint8_t, 4> octets{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        const auto value = ToolText::parseUInt32(part);
        // The text is rejected by a fifth part, an empty part as in "1..2.3", or a value over 255.
        // Fewer than four parts are caught after the loop.
        if (count == octets.size() || !value || *value > 255) {
            return std::nullopt;
        }
        octets[count++] = static_cast<std::uint8_t>(*value);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (count != octets.size()) {
        return std::nullopt;
    }
    return IPv4(octets);
}

bool IPv4::isPrivateOrLocal() const noexcept {
    const auto first = octets_[0];
    const auto second = octets_[1];
    return first == 0 || first == 10 || first == 127 || (first == 169 && second == 254) ||
           (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168) ||
           first >= 224;
}

}  // namespace tollward

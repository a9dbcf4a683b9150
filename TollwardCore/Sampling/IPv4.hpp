#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tollward {

// Exactly four octets in text order; only `parse` makes one.
class IPv4 {
public:
    // Four dot-separated decimal parts of 0 to 255 each, or absent.
    [[nodiscard]] static std::optional<IPv4> parse(std::string_view text) noexcept;

    [[nodiscard]] const std::array<std::uint8_t, 4>& octets() const noexcept { return octets_; }
    // This network, private, loopback, link-local, multicast and reserved ranges.
    [[nodiscard]] bool isPrivateOrLocal() const noexcept;

    bool operator==(const IPv4&) const = default;

private:
    explicit IPv4(const std::array<std::uint8_t, 4>& octets) noexcept : octets_(octets) {}

    std::array<std::uint8_t, 4> octets_;
};

}  // namespace tollward

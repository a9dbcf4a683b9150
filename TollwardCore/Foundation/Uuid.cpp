/*
 * Makes random version 4 UUID text, checks UUID text and normalizes it. generate writes a hyphen
 * before bytes 4, 6, 8 and 10, which puts the hyphens at the character positions 8, 13, 18 and 23
 * that isValid expects. It writes upper-case digits, the same case that normalized produces.
 */
#include "TollwardCore/Foundation/Uuid.hpp"

#include <array>
#include <cctype>
#include <cstdint>
#include <random>

namespace tollward::Uuid {

namespace {

constexpr std::array<std::size_t, 4> hyphens{8, 13, 18, 23};
constexpr std::size_t textLength = 36;

bool isHyphenPosition(std::size_t index) {
    for (std::size_t position : hyphens) {
        if (index == position) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string generate() {
    // Each thread gets its own engine, seeded once from six random_device words, so no locking is
    // needed.
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::array<std::uint8_t, 16> bytes{};
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(generator));
    }
    // Keeps the low nibble and sets the high one to 4, so the character at index 14 of the text is
    // always '4'.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(textLength);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

bool isValid(std::string_view text) {
    if (text.size() != textLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // std::isxdigit accepts both cases, so lower-case text is valid and normalized makes it
        // upper case.
        if (isHyphenPosition(i) ? c != '-' : std::isxdigit(c) == 0) {
            return false;
        }
    }
    return true;
}

std::string normalized(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

}  // namespace tollward::Uuid

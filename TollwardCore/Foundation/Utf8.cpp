/*
 * Validates UTF-8 by hand. sequenceLength decides whether one well-formed sequence starts the
 * text, and isValid, repaired and singleLine walk the text with it, one sequence or one bad byte
 * at a time. singleLine relies on repaired having run first, so each step finds a sequence at
 * least one byte long. Only the white-space trimming uses ICU: it decodes one character with
 * U8_NEXT and classifies it with u_isUWhiteSpace.
 */
#include "TollwardCore/Foundation/Utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace tollward::Utf8 {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";
// The longest well-formed sequence.
constexpr std::size_t longestSequence = 4;

// The length of the white space `text` begins with, or 0 (also for a bad byte).
std::size_t leadingWhiteSpace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Decoding at most four bytes is enough for one character. U8_NEXT sets a negative character
    // for an ill-formed sequence, and that counts as no white space.
    const auto length = static_cast<std::int32_t>(std::min(text.size(), longestSequence));
    std::int32_t offset = 0;
    UChar32 character = 0;
    U8_NEXT(bytes, offset, length, character);
    return character >= 0 && u_isUWhiteSpace(character) ? static_cast<std::size_t>(offset) : 0;
}

// The length of the white space `text` ends with, or 0: the last sequence, found by stepping
// back over continuation bytes, must be white space and end exactly at the end.
std::size_t trailingWhiteSpace(std::string_view text) {
    // Needs non-empty text, which trimmedWhiteSpace checks before each call. It steps back over at
    // most three continuation bytes to reach the lead byte of the last sequence.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < longestSequence &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
        --start;
    }
    const std::string_view last = text.substr(start);
    const std::size_t size = leadingWhiteSpace(last);
    return size == last.size() ? size : 0;
}

}  // namespace

std::size_t sequenceLength(std::string_view text) noexcept {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // For example E0 80 80 would encode a character that fits in two bytes, so a lead of E0
        // requires a second byte of A0 or more.
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size check comes first, so byte(1) and the loop below never read past the text.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValid(std::string_view text) noexcept {
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

std::string repaired(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            result += replacement;
            // Only the single bad byte is replaced, and the byte after it is tested again as a
            // possible start of a sequence.
            text.remove_prefix(1);
        } else {
            result += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return result;
}

std::string singleLine(std::string_view text) {
    const std::string whole = repaired(text);
    std::string result;
    result.reserve(whole.size());
    std::string_view rest = whole;
    while (!rest.empty()) {
        const std::string_view character = rest.substr(0, sequenceLength(rest));
        rest.remove_prefix(character.size());
        const auto lead = static_cast<unsigned char>(character[0]);
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
        const bool separator = character == "\xE2\x80\xA8" || character == "\xE2\x80\xA9";
        result += control || separator ? std::string_view(replacement) : character;
    }
    return result;
}

std::string_view trimmedWhiteSpace(std::string_view text) {
    // Each call strips one character, so the loop repeats until the text starts with something
    // that is not white space.
    while (const std::size_t size = text.empty() ? 0 : leadingWhiteSpace(text)) {
        text.remove_prefix(size);
    }
    while (const std::size_t size = text.empty() ? 0 : trailingWhiteSpace(text)) {
        text.remove_suffix(size);
    }
    return text;
}

}  // namespace tollward::Utf8

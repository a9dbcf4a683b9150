/*
 * Replaces with "?" each byte that is not part of well-formed UTF-8 and each ASCII control
 * character, and for CSV fields each comma too. `clean` first checks whether every byte is
 * printable ASCII and then returns the text unchanged. Otherwise it walks the text one sequence at
 * a time, using `sequenceLength` to check each multi-byte character.
 */
#include "SystemTools/Support/ToolText.hpp"

#include <algorithm>
#include <cstddef>

namespace tollward::tools::ToolText {

namespace {

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is not one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0, so that no three-byte form repeats a
        // two-byte one; after ED it must be at most 9F, which keeps out U+D800 to U+DFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isPlain(unsigned char byte, bool commas) {
    return byte >= 0x20 && byte < 0x7F && !(commas && byte == ',');
}

std::string clean(std::string_view text, bool commas) {
    // Most text is plain ASCII and stays as it is.
    if (std::all_of(text.begin(), text.end(),
                    [commas](char c) { return isPlain(static_cast<unsigned char>(c), commas); })) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            result += '?';
            ++at;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[at]);
        // DEL and C0 controls such as '\n' are one-byte sequences, so they are caught here;
        // two-byte C1 characters are valid UTF-8 and are kept.
        if (length == 1 && (lead < 0x20 || lead == 0x7F || (commas && lead == ','))) {
            result += '?';
        } else {
            result.append(text.substr(at, length));
        }
        at += length;
    }
    return result;
}

}  // namespace

std::string printable(std::string_view text) {
    return clean(text, false);
}

std::string csvField(std::string_view text) {
    return clean(text, true);
}

}  // namespace tollward::tools::ToolText

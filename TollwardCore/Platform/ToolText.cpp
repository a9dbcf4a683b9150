/*
 * Trims and splits the text that system tools print, and parses its integers strictly. Every
 * result is a string_view into the caller's text, so it is valid only while that text is. Trimming
 * comes in three strengths: ASCII space and tab; those plus the ASCII line breaks; and tab plus
 * the Unicode space separators, matched byte by byte in UTF-8. All integer parsers share one path:
 * the sign is split off, the digits are read as an unsigned 64-bit magnitude, and that magnitude
 * is then checked against the target type's range.
 */
#include "TollwardCore/Platform/ToolText.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace tollward::ToolText {

namespace {

bool isSpaceOrTab(char c) noexcept {
    return c == ' ' || c == '\t';
}

// Tab and the Unicode space separators (general category Zs), in UTF-8.
constexpr std::array<std::string_view, 18> whiteSpace{
    "\t",     " ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

// The length of the white space `text` begins with (`atEnd`: ends with), or 0.
std::size_t whiteSpaceAt(std::string_view text, bool atEnd) noexcept {
    if (text.empty()) {
        return 0;
    }
    // Past tab and space, every white space takes several bytes, none of them ASCII.
    const auto edge = static_cast<unsigned char>(atEnd ? text.back() : text.front());
    if (edge < 0x80) {
        return isSpaceOrTab(static_cast<char>(edge)) ? 1 : 0;
    }
    for (const std::string_view space : whiteSpace) {
        if (atEnd ? text.ends_with(space) : text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

struct SignedMagnitude {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

// Splits "-42" into negative and 42. The sign must be followed by digits only, so "", "+", " 1"
// and "1 " fail, and from_chars fails on magnitudes beyond the uint64 range.
std::optional<SignedMagnitude> parseSignedMagnitude(std::string_view text) noexcept {
    SignedMagnitude result;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        result.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!isDecimalDigits(text)) {
        return std::nullopt;
    }
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), result.magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return result;
}

template <typename Int>
std::optional<Int> parseInteger(std::string_view text) noexcept {
    const auto parsed = parseSignedMagnitude(text);
    if (!parsed) {
        return std::nullopt;
    }
    if (!parsed->negative) {
        if (parsed->magnitude > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return std::nullopt;
        }
        return static_cast<Int>(parsed->magnitude);
    }
    // For int32 the limit is 2147483648, so "-2147483648" returns min directly and "-2147483649"
    // is absent. Smaller magnitudes are negated after the cast, which cannot overflow because they
    // stay below the limit.
    if constexpr (std::numeric_limits<Int>::is_signed) {
        // |min| is max + 1; compare in unsigned arithmetic to stay clear of overflow.
        const auto limit = static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + 1;
        if (parsed->magnitude > limit) {
            return std::nullopt;
        }
        if (parsed->magnitude == limit) {
            return std::numeric_limits<Int>::min();
        }
        return static_cast<Int>(-static_cast<Int>(parsed->magnitude));
    } else {
        // An unsigned type accepts a minus sign only on zero: "-0" gives 0 and "-1" is absent.
        if (parsed->magnitude != 0) {
            return std::nullopt;
        }
        return Int{0};
    }
}

}  // namespace

std::string_view trimSpacesAndTabs(std::string_view text) noexcept {
    while (!text.empty() && isSpaceOrTab(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpaceOrTab(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trimSpacesAndBreaks(std::string_view text) noexcept {
    const auto first = text.find_first_not_of(spacesAndBreaks);
    // An empty or all-separator text gives an empty view. Otherwise find_last_not_of always finds
    // a character, so the length arithmetic cannot wrap.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(spacesAndBreaks) - first + 1);
}

std::string_view trimWhiteSpace(std::string_view text) noexcept {
    while (const std::size_t size = whiteSpaceAt(text, false)) {
        text.remove_prefix(size);
    }
    while (const std::size_t size = whiteSpaceAt(text, true)) {
        text.remove_suffix(size);
    }
    return text;
}

std::optional<std::string_view> valueAfter(std::string_view line, std::string_view key) noexcept {
    const std::string_view text = trimSpacesAndTabs(line);
    // The key must follow the leading spaces and tabs directly, in its exact case. For example, ("
    // Device: en0", "Device:") gives "en0".
    if (!text.starts_with(key)) {
        return std::nullopt;
    }
    return trimSpacesAndTabs(text.substr(key.size()));
}

std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator,
                                                 std::size_t maxSplits) {
    std::vector<std::string_view> pieces;
    // Zero splits means no cutting at all: the whole text is the single piece unless it is empty.
    if (maxSplits == 0) {
        if (!text.empty()) {
            pieces.push_back(text);
        }
        return pieces;
    }
    std::size_t start = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != separator) {
            continue;
        }
        // Adjacent separators leave an empty span, which is not taken and does not count toward
        // maxSplits.
        const bool took = index > start;
        if (took) {
            pieces.push_back(text.substr(start, index - start));
        }
        start = index + 1;
        // With maxSplits 1, "a b c" stops after taking "a", and the rest, "b c", becomes the final
        // piece with its separators kept.
        if (took && pieces.size() == maxSplits) {
            break;
        }
    }
    if (start < text.size()) {
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::optional<std::int32_t> parseInt32(std::string_view text) noexcept {
    return parseInteger<std::int32_t>(text);
}

std::optional<std::uint32_t> parseUInt32(std::string_view text) noexcept {
    return parseInteger<std::uint32_t>(text);
}

std::optional<std::int64_t> parseInt64(std::string_view text) noexcept {
    return parseInteger<std::int64_t>(text);
}

std::optional<std::uint64_t> parseUInt64(std::string_view text) noexcept {
    return parseInteger<std::uint64_t>(text);
}

bool isDecimalDigits(std::string_view text) noexcept {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace tollward::ToolText

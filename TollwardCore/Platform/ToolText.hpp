#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

// Small readers for the text the system tools print.
namespace tollward::ToolText {

// The text without spaces and tabs at either end; line breaks stay.
[[nodiscard]] std::string_view trimSpacesAndTabs(std::string_view text) noexcept;

// Spaces, tabs and the ASCII line breaks, which separate the fields of a tool's output.
inline constexpr std::string_view spacesAndBreaks = " \t\n\r\v\f";

// The text without them at either end.
[[nodiscard]] std::string_view trimSpacesAndBreaks(std::string_view text) noexcept;

// The text without the system's white space at either end: tab and the Unicode space
// separators (U+0020, U+00A0, U+2000 to U+200A, U+3000 and the like); line breaks stay.
[[nodiscard]] std::string_view trimWhiteSpace(std::string_view text) noexcept;

// For "key: value" lines: the rest of the line after `key`, trimmed as above, when the trimmed
// line begins with `key`; otherwise absent.
[[nodiscard]] std::optional<std::string_view> valueAfter(std::string_view line,
                                                         std::string_view key) noexcept;

// Splits at `separator`, dropping empty pieces, with at most `maxSplits` splits: once that many
// pieces are taken, everything after the separator that ended the last one is the final piece.
[[nodiscard]] std::vector<std::string_view> splitDroppingEmpty(
    std::string_view text, char separator,
    std::size_t maxSplits = std::numeric_limits<std::size_t>::max());

// Strict decimal integers: an optional "+" or "-", then one or more digits and nothing else,
// within the type's range ("-0" is a valid unsigned zero).
[[nodiscard]] std::optional<std::int32_t> parseInt32(std::string_view text) noexcept;
[[nodiscard]] std::optional<std::uint32_t> parseUInt32(std::string_view text) noexcept;
[[nodiscard]] std::optional<std::int64_t> parseInt64(std::string_view text) noexcept;
[[nodiscard]] std::optional<std::uint64_t> parseUInt64(std::string_view text) noexcept;

[[nodiscard]] bool isDecimalDigits(std::string_view text) noexcept;

}  // namespace tollward::ToolText

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Checks on text that comes from outside (tool output, interface and host names) before the
// program keeps or shows it. Well-formed means no overlong forms, no surrogates and nothing
// above U+10FFFF.
namespace tollward::Utf8 {

// The length of the well-formed sequence at the start of `text`, or 0 when there is none
// (also for empty text).
[[nodiscard]] std::size_t sequenceLength(std::string_view text) noexcept;

[[nodiscard]] bool isValid(std::string_view text) noexcept;

// The text with each byte that starts no well-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string repaired(std::string_view text);

// The repaired text on one line: every control character (C0, DEL, C1) and every line or
// paragraph separator is replaced by U+FFFD, so that a name cannot start a line of its own.
[[nodiscard]] std::string singleLine(std::string_view text);

// The text without Unicode white space and line breaks at either end (U+0020, tab, line feed,
// U+00A0, U+2028, U+3000 and the like). Bytes that start no well-formed sequence stay.
[[nodiscard]] std::string_view trimmedWhiteSpace(std::string_view text);

}  // namespace tollward::Utf8

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text measured in user-perceived characters (extended grapheme clusters), so that an accent,
// a flag or a family emoji counts once and is never cut in half. Ill-formed UTF-8 counts one
// character for each byte that starts no well-formed sequence.
namespace tollward::Graphemes {

[[nodiscard]] std::size_t count(std::string_view text);

// The first `width` characters of the text, padded with blanks to exactly `width` characters.
[[nodiscard]] std::string fitted(std::string_view text, std::size_t width);

}  // namespace tollward::Graphemes

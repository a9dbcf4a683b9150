#pragma once

#include <string>
#include <string_view>

// Text the tools print about other processes and interfaces comes from outside: a path may
// hold line breaks or bytes that are not UTF-8, either of which would break the line-based
// readers (or make the whole output unreadable). Such bytes are printed as "?".
namespace tollward::tools::ToolText {

// Invalid UTF-8 and control characters become "?"; everything else is kept.
[[nodiscard]] std::string printable(std::string_view text);

// As `printable`, and a "," becomes "?" too, for a field of comma-separated output.
[[nodiscard]] std::string csvField(std::string_view text);

}  // namespace tollward::tools::ToolText

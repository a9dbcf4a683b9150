#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Splitting of the system tools' text output, as the probes read it. The views point into the
// text they were cut from.
namespace tollward::ToolText {

// The lines between line feeds, without the empty ones.
[[nodiscard]] std::vector<std::string_view> lines(std::string_view text);

// The line without leading and trailing spaces and tabs.
[[nodiscard]] std::string_view trimmed(std::string_view line);

// The columns between single spaces, without the empty ones; tabs do not separate.
[[nodiscard]] std::vector<std::string_view> columns(std::string_view line);

// The rest of the trimmed line after `key`, trimmed, when the trimmed line begins with `key`.
[[nodiscard]] std::optional<std::string_view> valueAfter(std::string_view line,
                                                         std::string_view key);

}  // namespace tollward::ToolText

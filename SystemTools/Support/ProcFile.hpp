#pragma once

#include <optional>
#include <string>

// Reads the small text files of /proc and /sys whole.
namespace tollward::tools::ProcFile {

// The file's contents, or nothing when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> read(const std::string& path);

// The contents with one trailing line feed removed.
[[nodiscard]] std::optional<std::string> readLine(const std::string& path);

}  // namespace tollward::tools::ProcFile

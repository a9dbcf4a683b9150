#pragma once

#include <optional>
#include <string>

// The files of /proc, whose size is known only once they are read.
namespace tollward::ProcText {

// The whole file; absent when it cannot be opened or read.
[[nodiscard]] std::optional<std::string> read(const std::string& path);

}  // namespace tollward::ProcText

#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "TollwardCore/Diagnostics/StateFileEntry.hpp"
#include "TollwardCore/Diagnostics/StateFileKind.hpp"

// Which files lie in the state directory, from their metadata alone; nothing is read or
// changed.
namespace tollward::StateDirectoryReport {

// The directory's regular files (hidden ones included; symbolic links, subdirectories and other
// special files left out), sorted by name byte by byte. A link is never followed, so the report
// cannot reach outside the directory. A directory that cannot be listed gives an empty list, and
// an entry whose metadata cannot be read is left out.
[[nodiscard]] std::vector<StateFileEntry> scan(const std::filesystem::path& directory);

// By name only, first match wins: "*.tmp" temporary, the fixed state-file names and the
// instance lock known,
// "budget-*.json" profile budget, "*.log" log, anything else unknown. Case-sensitive.
[[nodiscard]] StateFileKind classify(std::string_view fileName);

// The sum of the sizes, at most the largest 64-bit value.
[[nodiscard]] std::uint64_t totalBytes(const std::vector<StateFileEntry>& entries) noexcept;

}  // namespace tollward::StateDirectoryReport

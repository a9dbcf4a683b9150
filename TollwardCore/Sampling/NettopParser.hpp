#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "TollwardCore/Sampling/ConnectionSample.hpp"

// Reads one comma-separated traffic snapshot: process rows (empty interface column) name the
// process whose connection rows follow.
namespace tollward::NettopParser {

// One sample per connection of an identified process, on the filter's interface (all interfaces
// when the filter is absent or empty), whose peer is not local; in the order of the rows. Rows
// that cannot be read are skipped.
[[nodiscard]] std::vector<ConnectionSample> parse(std::string_view csv,
                                                  std::optional<std::string_view> interfaceFilter);

// The pid after the last "." of a process row's name ("Some App.812" gives 812), or absent.
[[nodiscard]] std::optional<std::int32_t> pid(std::string_view processField);

}  // namespace tollward::NettopParser

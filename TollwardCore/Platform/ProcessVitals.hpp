#pragma once

#include <optional>
#include <string_view>

#include "TollwardCore/Platform/ProcessMetrics.hpp"

// Measures the running program itself, for diagnostics.
namespace tollward::ProcessVitals {

// From /proc/self/status; absent when it cannot be read or lacks the resident size or threads.
[[nodiscard]] std::optional<ProcessMetrics> current();

// The figures in a /proc/<pid>/status text: resident size from "VmRSS", footprint from
// "RssAnon" (the resident size when that line is missing) and "Threads".
[[nodiscard]] std::optional<ProcessMetrics> parseStatus(std::string_view status);

}  // namespace tollward::ProcessVitals

#pragma once

#include <array>
#include <string_view>

// The developer tools that the Apps tab can set to always block in one step, in the order they
// are added.
namespace tollward::DevToolPresets {

inline constexpr std::array<std::string_view, 13> names{
    "Xcode", "Docker", "Docker Desktop", "npm",   "node", "pod", "flutter", "dart",
    "brew",  "git",    "gradle",         "cargo", "go"};

}  // namespace tollward::DevToolPresets

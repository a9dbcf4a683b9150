#pragma once

#include <string>
#include <string_view>

#include "TollwardCore/Diagnostics/DebugSnapshot.hpp"

// The debug snapshot as short plain text for a support request: two aligned columns, the home
// directory shown as "~", and nothing that names an app, an address or an app's traffic.
namespace tollward::DebugExport {

// Lines joined by "\n", without one after the last. Every text from outside is shown on its
// own line only: control characters and line breaks in it are replaced.
[[nodiscard]] std::string text(const DebugSnapshot& snapshot, std::string_view home);

// `path` with a leading `home` (trailing slashes ignored) replaced by "~"; the home must be
// the whole path or be followed by "/". An empty home, or "/", leaves the path unchanged.
[[nodiscard]] std::string redactHome(std::string_view path, std::string_view home);

}  // namespace tollward::DebugExport

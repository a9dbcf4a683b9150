#pragma once

#include <string>
#include <vector>

namespace tollward::testing {

struct ToolResult {
    int exitStatus = -1;
    std::string output;  // standard output only
};

// Runs one of the built system tools (by its path in the core's table) with the arguments and
// waits for it; standard error is dropped.
ToolResult runTool(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace tollward::testing

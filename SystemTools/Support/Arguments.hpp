#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The tools accept exactly the invocations the program makes and nothing else.
namespace tollward::tools::Arguments {

// The arguments after the program name.
[[nodiscard]] std::vector<std::string_view> of(int argc, char** argv);

[[nodiscard]] bool are(const std::vector<std::string_view>& arguments,
                       std::initializer_list<std::string_view> expected);

// Writes the usage line to standard error and gives the exit status for bad arguments.
[[nodiscard]] int usage(std::string_view line);

// Writes the whole output at once, so that a tool that fails prints nothing; the exit status.
[[nodiscard]] int print(const std::string& output);

// Writes a complaint to standard error; the exit status of a failed run.
[[nodiscard]] int fail(std::string_view message);

}  // namespace tollward::tools::Arguments

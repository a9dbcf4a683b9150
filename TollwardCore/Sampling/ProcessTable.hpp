#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessEntry.hpp"

// The bridge from a pid to its owner, group and executable, read from `ps`, and from the
// executable to the app label under which usage, rules and policies know it.
namespace tollward::ProcessTable {

using Table = std::map<std::int32_t, ProcessEntry>;

// Every process of every user: pid, uid, pgid and command, without a header line.
inline const std::vector<std::string> psArguments{"-axo", "pid=,uid=,pgid=,comm="};

// The text `ps` printed for `psArguments` within the default time-out, or the empty text when it
// failed or timed out (which parses to an empty table).
[[nodiscard]] std::string capture(CommandRunner& runner,
                                  const SystemToolPaths& tools = SystemToolPaths::current());

// Lines that do not have the shape of pid, uid, pgid and command are skipped; a later line
// replaces an earlier one with the same pid.
[[nodiscard]] Table parse(std::string_view psOutput);

// A process whose executable cannot be read is listed under the kernel's short name in
// brackets, "[name]", so that no name a process gives itself can pass for a path. The name
// inside, or absent for any other command.
[[nodiscard]] std::optional<std::string_view> shortName(std::string_view command);

// The command before the first ".app/" (or all of it), reduced to its last path component, so
// every process of a bundle, nested helper bundles included, counts under the outermost one.
// A short name gives its own last component, the label the same program has under its path.
[[nodiscard]] std::string appLabel(std::string_view command);

}  // namespace tollward::ProcessTable

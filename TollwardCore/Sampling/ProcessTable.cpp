/*
 * Reads the `ps` process list into a table keyed by pid and reduces commands to the app labels
 * used elsewhere. `capture` runs `ps` and returns its text, `parse` turns that text into the
 * table, and `appLabel` maps an entry's command to a label, going through `shortName` for
 * bracketed kernel names.
 */
#include "TollwardCore/Sampling/ProcessTable.hpp"

#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::ProcessTable {

namespace {

// The last component by the path rule: trailing slashes are ignored, and a text of slashes
// only is "/".
std::string_view lastPathComponent(std::string_view path) {
    // Examples: "usr/bin/" gives "bin", "///" gives "/", and "" stays "".
    const auto lastNonSlash = path.find_last_not_of('/');
    if (lastNonSlash == std::string_view::npos) {
        return path.empty() ? path : std::string_view("/");
    }
    const auto trimmed = path.substr(0, lastNonSlash + 1);
    const auto slash = trimmed.rfind('/');
    return slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::string capture(CommandRunner& runner, const SystemToolPaths& tools) {
    return runner.run(tools.ps, psArguments, Shell::defaultTimeout).value_or(std::string());
}

Table parse(std::string_view psOutput) {
    Table table;
    for (const auto line : ToolText::splitDroppingEmpty(psOutput, '\n')) {
        const auto trimmed = ToolText::trimSpacesAndTabs(line);
        if (trimmed.empty()) {
            continue;
        }
        const auto pieces = ToolText::splitDroppingEmpty(trimmed, ' ', 3);
        // Four pieces are required, pid, uid, pgid and the command; any other count skips the
        // line.
        if (pieces.size() != 4) {
            continue;
        }
        const auto pid = ToolText::parseInt32(pieces[0]);
        const auto uid = ToolText::parseUInt32(pieces[1]);
        const auto pgid = ToolText::parseInt32(pieces[2]);
        if (!pid || !uid || !pgid) {
            continue;
        }
        table.insert_or_assign(
            *pid,
            ProcessEntry(*pid, *uid, std::string(ToolText::trimSpacesAndTabs(pieces[3])), *pgid));
    }
    return table;
}

std::optional<std::string_view> shortName(std::string_view command) {
    // "[]" is too short, so an empty name inside brackets gives absent rather than an empty label.
    if (command.size() < 3 || command.front() != '[' || command.back() != ']') {
        return std::nullopt;
    }
    return command.substr(1, command.size() - 2);
}

std::string appLabel(std::string_view command) {
    if (const auto name = shortName(command)) {
        return std::string(lastPathComponent(*name));
    }
    // Only the first ".app/" counts:
    // "/Applications/Foo.app/Contents/Helpers/Bar.app/Contents/MacOS/Bar" keeps
    // "/Applications/Foo" and gives "Foo", without the ".app" suffix.
    const auto bundle = command.find(".app/");
    const auto kept = bundle == std::string_view::npos ? command : command.substr(0, bundle);
    return std::string(lastPathComponent(kept));
}

}  // namespace tollward::ProcessTable

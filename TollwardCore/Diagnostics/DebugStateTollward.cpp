/*
 * Decides whether a state directory is the real one or an isolated one, and why, by comparing
 * normalised paths. It also builds a shell command that relaunches the program with a given state
 * directory. isolationOf reads the override from the environment variable named by Persistence and
 * passes it, the real directory and the directory in use to isolation, which does the comparison.
 */
#include "TollwardCore/Diagnostics/DebugStateTollward.hpp"

#include <stdlib.h>

#include <system_error>

#include "TollwardCore/Foundation/RawValueTable.hpp"
#include "TollwardCore/Foundation/Utf8.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward::DebugStateTollward {
namespace {

namespace fs = std::filesystem;

constexpr RawValueTable<Isolation::Reason, 2> reasonRawValues{{
    {Isolation::Reason::explicitOverride, "explicitOverride"},
    {Isolation::Reason::transientSandbox, "transientSandbox"},
}};
static_assert(isCompleteRawValueTable(reasonRawValues, Isolation::allReasons));

// Each step falls back on failure: if making the path absolute fails, the original is kept, and if
// resolving fails, the absolute form is kept. Trailing slashes are then dropped, but a lone "/"
// stays, so "/var/x/" and "/var/./x" both become "/var/x".
std::string normalised(const fs::path& directory) {
    std::error_code error;
    fs::path absolute = fs::absolute(directory, error);
    if (error) {
        absolute = directory;
    }
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) {
        resolved = absolute;
    }
    std::string text = resolved.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// An override holding only white space counts as unset.
bool isBlank(std::string_view text) {
    return Utf8::trimmedWhiteSpace(text).empty();
}

// One shell word that stands for exactly `text`: single quotes keep everything literal, and a
// single quote itself is closed, escaped and reopened.
std::string quoted(std::string_view text) {
    // Example: it's becomes 'it'\''s', which the shell reads back as the original text.
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    word += '\'';
    return word;
}

}  // namespace

std::string_view Isolation::rawValue(Reason reason) noexcept {
    return rawValueIn(reasonRawValues, reason);
}

std::optional<Isolation::Reason> Isolation::reasonFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(reasonRawValues, raw);
}

Isolation current() {
    return isolationOf(Persistence::directory());
}

Isolation isolationOf(const fs::path& stateDirectory) {
    // getenv gives nullptr when the variable is unset. An empty value still passes through, and
    // isolation then treats it as blank.
    const char* override = getenv(std::string(Persistence::stateDirectoryEnvironmentKey).c_str());
    return isolation(stateDirectory, realStateDirectory(),
                     override != nullptr ? std::optional<std::string>(override) : std::nullopt);
}

fs::path realStateDirectory() {
    return Persistence::realDirectory();
}

// The real-state check comes first, so an override naming the real directory still reports real
// state. Any other directory counts as an explicit override only when the override names that same
// directory; otherwise it is a transient sandbox.
Isolation isolation(const fs::path& resolved, const fs::path& realState,
                    const std::optional<std::string>& override) {
    const std::string resolvedPath = normalised(resolved);
    if (resolvedPath == normalised(realState)) {
        return Isolation::realState();
    }
    if (override && !isBlank(*override) && normalised(fs::path(*override)) == resolvedPath) {
        return Isolation::isolated(Isolation::Reason::explicitOverride);
    }
    return Isolation::isolated(Isolation::Reason::transientSandbox);
}

// For directory /tmp/s and executable /opt/t, this gives "mkdir -p -- '/tmp/s' && <key>='/tmp/s'
// '/opt/t'". The "--" keeps a directory that begins with "-" from being read as an option.
std::string relaunchCommand(std::string_view executablePath, std::string_view stateDirectory) {
    const std::string directory = quoted(stateDirectory);
    return "mkdir -p -- " + directory + " && " +
           std::string(Persistence::stateDirectoryEnvironmentKey) + "=" + directory + " " +
           quoted(executablePath);
}

}  // namespace tollward::DebugStateTollward

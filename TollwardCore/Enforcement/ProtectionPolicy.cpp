/*
 * Decides whether a process may be limited or must be left alone, and why. `decide` checks in a
 * fixed order: this program's own pids, the per-app policy, forced targets, root, system
 * components, protected tool names, and then membership of a process group that holds a protected
 * tool. Names are matched on the executable's file name, lower-cased, allowing for a kernel short
 * name cut at 15 bytes. `protectedGroups` is computed once per process table and passed into
 * `decide`.
 */
#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tollward {

namespace {

// Full Unicode lower case, the same in every locale.
std::string lowerCased(std::string_view text) {
    // Plain ASCII lowers letter by letter, as the full mapping does it; most names are.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return result;
    }
    // Other text goes through ICU with the root locale, so no language-specific rule, such as the
    // Turkish dotted i, applies.
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// The last path component, trailing "/" ignored.
std::string_view fileName(std::string_view path) {
    // "/Applications/Sync.app/" gives "Sync.app", and "/" stays "/" because the loop keeps one
    // byte and the size test returns it whole.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// The kernel keeps a short name of at most this many bytes: longer file names are cut.
constexpr std::size_t shortNameBytes = 15;

// An entry's executable file name, as written or lower-cased. Where the executable could not
// be read the process table gives the kernel's short name in its place, which may be the file
// name cut short.
struct ExecutableName {
    std::string text;
    bool mayBeCut = false;

    ExecutableName(const ProcessEntry& entry, bool lowered) {
        const auto shortName = ProcessTable::shortName(entry.command);
        const std::string_view name = fileName(shortName.value_or(entry.command));
        text = lowered ? lowerCased(name) : std::string(name);
        // A cut is possible only when the short name is exactly 15 bytes and is the whole name: a
        // short name "VeryLongAppName" may stand for "VeryLongAppNameHelper".
        mayBeCut = shortName && shortName->size() == shortNameBytes && name == *shortName;
    }

    // Whether the executable is called `name`, given in the same case as `text`.
    [[nodiscard]] bool is(std::string_view name) const {
        // A name that may be cut matches every longer name it begins, so "VeryLongAppName" also
        // matches "VeryLongAppNameHelper".
        return text == name || (mayBeCut && name.starts_with(text));
    }
};

// Under one of the platform's system directories (case-sensitive), or one of its session
// programs by executable name (case-sensitive).
bool isSystemComponent(const ProcessEntry& entry, const ProtectedPrograms& platform) {
    const auto underPrefix = [&](std::string_view prefix) {
        return entry.command.starts_with(prefix);
    };
    const auto& prefixes = platform.systemPrefixes;
    if (std::any_of(prefixes.begin(), prefixes.end(), underPrefix)) {
        return true;
    }
    // Names are compared without lower-casing, unlike the protected tool names.
    const ExecutableName executable(entry, false);
    const auto& names = platform.systemNames;
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return executable.is(name); });
}

}  // namespace

ProtectionPolicy ProtectionPolicy::standard(const ProtectedPrograms& platform) {
    ProtectionPolicy policy{
        {"Terminal", "iTerm2", "ssh", "sshd", "tmux", "screen", "claude", "codex"},
        {},
        {},
        platform};
    // The built-in names come first and the platform's terminals after, so for a name in both
    // lists the built-in spelling is the one reported.
    policy.protectedNames.insert(policy.protectedNames.end(), platform.terminals.begin(),
                                 platform.terminals.end());
    return policy;
}

const ProtectionPolicy& ProtectionPolicy::standard() {
    // Built once, on the first call, from the current platform's lists; C++ runs this
    // initialisation only once even when first calls race.
    static const ProtectionPolicy policy = standard(ProtectedPrograms::current());
    return policy;
}

std::optional<std::string> ProtectionPolicy::protectedName(const ProcessEntry& entry) const {
    // Lower-cases every protected name on each call; `protectedGroups` lowers them once for a
    // whole table.
    return protectedName(entry, lowerCasedNames());
}

std::vector<std::string> ProtectionPolicy::lowerCasedNames() const {
    std::vector<std::string> lowered;
    lowered.reserve(protectedNames.size());
    for (const std::string& name : protectedNames) {
        lowered.push_back(lowerCased(name));
    }
    return lowered;
}

std::optional<std::string> ProtectionPolicy::protectedName(
    const ProcessEntry& entry, const std::vector<std::string>& lowered) const {
    const ExecutableName executable(entry, true);
    // `lowered` must run parallel to protectedNames, because the index of the match picks the name
    // reported in its original spelling.
    const auto found = std::find_if(lowered.begin(), lowered.end(),
                                    [&](const std::string& name) { return executable.is(name); });
    if (found == lowered.end()) {
        return std::nullopt;
    }
    // cliOnlyNames is searched with the lowered name, so only its lower-case entries can match.
    const bool cliOnly =
        std::find(cliOnlyNames.begin(), cliOnlyNames.end(), *found) != cliOnlyNames.end();
    // A name listed as CLI-only is not protected when it runs from inside an app bundle, as in
    // ".../Foo.app/bin/tool".
    if (cliOnly && entry.command.find(".app/") != std::string::npos) {
        return std::nullopt;
    }
    return protectedNames[static_cast<std::size_t>(found - lowered.begin())];
}

std::set<std::int32_t> ProtectionPolicy::protectedGroups(const ProcessTable::Table& table) const {
    const std::vector<std::string> lowered = lowerCasedNames();
    std::set<std::int32_t> groups;
    for (const auto& [pid, entry] : table) {
        // Groups below 1 are skipped, so pgid 0 is never counted as protected.
        if (entry.pgid >= 1 && protectedName(entry, lowered)) {
            groups.insert(entry.pgid);
        }
    }
    return groups;
}

ProtectionPolicy::Decision ProtectionPolicy::decide(
    const ProcessEntry& entry, const std::set<std::int32_t>& selfPIDs,
    const std::set<std::int32_t>& protectedGroups) const {
    // The program's own pids are protected before any policy, even `always`.
    if (selfPIDs.contains(entry.pid)) {
        return Decision::protectedBecause("the tollward itself");
    }
    const bool inProtectedGroup = entry.pgid >= 1 && protectedGroups.contains(entry.pgid);
    // `never` protects ahead of every later check. `always` skips all of them but one: it is
    // protected only when it sits in a protected group without being a protected tool itself.
    switch (policies.policy(ProcessTable::appLabel(entry.command))) {
        case AppPolicy::never:
            return Decision::protectedBecause("set to never limit");
        case AppPolicy::always:
            if (inProtectedGroup && !protectedName(entry)) {
                return Decision::protectedBecause("part of a protected session");
            }
            return Decision::allowed();
        case AppPolicy::global:
            break;
    }
    // Forced targets are substrings of the lower-cased executable name, so fragment "Sync" matches
    // "cloudsync-helper". They are checked before the root test, so a forced target run by root is
    // still allowed.
    const std::string name = ExecutableName(entry, true).text;
    for (const std::string& fragment : forcedTargets) {
        if (name.find(lowerCased(fragment)) != std::string::npos) {
            return Decision::allowed();
        }
    }
    if (entry.uid == 0) {
        return Decision::protectedBecause("root process");
    }
    if (isSystemComponent(entry, platform)) {
        return Decision::protectedBecause("system component");
    }
    if (const auto tool = protectedName(entry)) {
        return Decision::protectedBecause("protected tool (" + *tool + ")");
    }
    // Reached only by a process that is not a protected tool itself but shares a process group
    // with one.
    if (inProtectedGroup) {
        return Decision::protectedBecause("part of a protected session");
    }
    return Decision::allowed();
}

}  // namespace tollward

#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tollward {

namespace {

// Full Unicode lower case, the same in every locale.
std::string lowerCased(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

// The last path component, trailing "/" ignored.
std::string_view fileName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string executableName(const ProcessEntry& entry) {
    return lowerCased(fileName(entry.command));
}

// Under one of the platform's system directories (case-sensitive), or one of its session
// programs by exact executable name.
bool isSystemComponent(const ProcessEntry& entry, const ProtectedPrograms& platform) {
    const auto underPrefix = [&](std::string_view prefix) {
        return entry.command.starts_with(prefix);
    };
    const auto& prefixes = platform.systemPrefixes;
    if (std::any_of(prefixes.begin(), prefixes.end(), underPrefix)) {
        return true;
    }
    const auto& names = platform.systemNames;
    return std::find(names.begin(), names.end(), fileName(entry.command)) != names.end();
}

}  // namespace

ProtectionPolicy ProtectionPolicy::standard(const ProtectedPrograms& platform) {
    ProtectionPolicy policy{
        {"Terminal", "iTerm2", "ssh", "sshd", "tmux", "screen", "claude", "codex"},
        {},
        {},
        platform};
    policy.protectedNames.insert(policy.protectedNames.end(), platform.terminals.begin(),
                                 platform.terminals.end());
    return policy;
}

const ProtectionPolicy& ProtectionPolicy::standard() {
    static const ProtectionPolicy policy = standard(ProtectedPrograms::current());
    return policy;
}

std::optional<std::string> ProtectionPolicy::protectedName(const ProcessEntry& entry) const {
    const std::string name = executableName(entry);
    const auto found =
        std::find_if(protectedNames.begin(), protectedNames.end(),
                     [&](const std::string& candidate) { return lowerCased(candidate) == name; });
    if (found == protectedNames.end()) {
        return std::nullopt;
    }
    const std::string lowered = lowerCased(*found);
    const bool cliOnly =
        std::find(cliOnlyNames.begin(), cliOnlyNames.end(), lowered) != cliOnlyNames.end();
    if (cliOnly && entry.command.find(".app/") != std::string::npos) {
        return std::nullopt;
    }
    return *found;
}

std::set<std::int32_t> ProtectionPolicy::protectedGroups(const ProcessTable::Table& table) const {
    std::set<std::int32_t> groups;
    for (const auto& [pid, entry] : table) {
        if (entry.pgid >= 1 && protectedName(entry)) {
            groups.insert(entry.pgid);
        }
    }
    return groups;
}

ProtectionPolicy::Decision ProtectionPolicy::decide(
    const ProcessEntry& entry, const std::set<std::int32_t>& selfPIDs,
    const std::set<std::int32_t>& protectedGroups) const {
    if (selfPIDs.contains(entry.pid)) {
        return Decision::protectedBecause("the tollward itself");
    }
    const bool inProtectedGroup = entry.pgid >= 1 && protectedGroups.contains(entry.pgid);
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
    const std::string name = executableName(entry);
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
    if (inProtectedGroup) {
        return Decision::protectedBecause("part of a protected session");
    }
    return Decision::allowed();
}

}  // namespace tollward

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Platform/ProtectedPrograms.hpp"
#include "TollwardCore/Sampling/ProcessEntry.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/AppPolicyTable.hpp"

namespace tollward {

// Whether one process may be touched. Never the program itself or an app set to never limit;
// an always-block app unless it runs inside a protected session; otherwise never root
// processes, system executables, terminals, multiplexers, remote shells, command-line coding
// agents, nor anything in the process group of one of those tools.
struct ProtectionPolicy {
    class Decision {
    public:
        [[nodiscard]] static Decision allowed() { return Decision(false, {}); }
        // `protected` is a keyword, hence the name.
        [[nodiscard]] static Decision protectedBecause(std::string reason) {
            return Decision(true, std::move(reason));
        }

        [[nodiscard]] bool isProtected() const noexcept { return protected_; }
        // The text shown to the user; empty when allowed.
        [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

        bool operator==(const Decision&) const = default;

    private:
        Decision(bool isProtected, std::string reason)
            : protected_(isProtected), reason_(std::move(reason)) {}

        bool protected_;
        std::string reason_;
    };

    // Names of protected tools, matched against an executable's name regardless of case.
    std::vector<std::string> protectedNames;
    // Name fragments that make a process a target despite the later checks.
    std::vector<std::string> forcedTargets;
    AppPolicyTable policies;
    // What counts as a system component on the platform the decision is made for.
    ProtectedPrograms platform = ProtectedPrograms::current();

    // Protected only outside an app bundle: a desktop app may carry the same executable name.
    static constexpr std::array<std::string_view, 2> cliOnlyNames{"claude", "codex"};

    // The eight protected tools followed by the platform's terminals, no forced targets and no
    // per-app policies.
    [[nodiscard]] static ProtectionPolicy standard(const ProtectedPrograms& platform);
    // The standard policy of this machine's platform.
    [[nodiscard]] static const ProtectionPolicy& standard();

    [[nodiscard]] Decision decide(const ProcessEntry& entry, const std::set<std::int32_t>& selfPIDs,
                                  const std::set<std::int32_t>& protectedGroups) const;
    // The process groups (ids of 1 or more) of every protected tool in the table.
    [[nodiscard]] std::set<std::int32_t> protectedGroups(const ProcessTable::Table& table) const;
    // The entry of `protectedNames` the executable matches, as the list writes it.
    [[nodiscard]] std::optional<std::string> protectedName(const ProcessEntry& entry) const;

private:
    // `protectedNames` lower-cased, in the same order.
    [[nodiscard]] std::vector<std::string> lowerCasedNames() const;
    [[nodiscard]] std::optional<std::string> protectedName(
        const ProcessEntry& entry, const std::vector<std::string>& lowered) const;
};

}  // namespace tollward

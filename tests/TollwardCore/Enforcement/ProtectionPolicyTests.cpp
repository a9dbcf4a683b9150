#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Decision = ProtectionPolicy::Decision;

constexpr std::uint32_t user = 501;

Decision protectedBy(const char* reason) {
    return Decision::protectedBecause(reason);
}

TEST(ProtectionPolicyTests, DefaultPolicy) {
    const auto& policy = ProtectionPolicy::standard();
    EXPECT_EQ(policy.protectedNames,
              (std::vector<std::string>{"Terminal", "iTerm2", "ssh", "sshd", "tmux", "screen",
                                        "claude", "codex"}));
    EXPECT_TRUE(policy.forcedTargets.empty());
    EXPECT_TRUE(policy.policies.isEmpty());
}

TEST(ProtectionPolicyTests, ProtectedNamesAndGroups) {
    const auto& policy = ProtectionPolicy::standard();
    struct Case {
        ProcessEntry entry;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {{10, user, "/Applications/iTerm.app/Contents/MacOS/iTerm2", 10}, "iTerm2"},
        {{11, user, "/opt/tools/ITERM2", 11}, "iTerm2"},
        {{12, user, "/opt/homebrew/bin/claude", 12}, "claude"},
        {{13, user, "/Applications/Claude.app/Contents/MacOS/Claude", 13}, std::nullopt},
        {{14, user, "/Applications/Tmux.app/Contents/MacOS/tmux", 14}, "tmux"},
        {{15, user, "/usr/bin/ssh", 0}, "ssh"},
        {{16, user, "/usr/local/bin/sshfs", 16}, std::nullopt},
        {{17, user, "/usr/local/bin/tmux/", 17}, "tmux"},
        {{19, user, "[tmux]", 19}, "tmux"},
    };
    ProcessTable::Table table;
    for (const Case& c : cases) {
        EXPECT_EQ(policy.protectedName(c.entry), c.name) << c.entry.command;
        table[c.entry.pid] = c.entry;
    }
    // Group 0 is never protected; the path does not matter here.
    table[18] = ProcessEntry(18, user, "/usr/bin/ssh", 300);
    EXPECT_EQ(policy.protectedGroups(table), (std::set<std::int32_t>{10, 11, 12, 14, 17, 19, 300}));
    EXPECT_TRUE(policy.protectedGroups({}).empty());
}

TEST(ProtectionPolicyTests, Decisions) {
    ProtectionPolicy policy = ProtectionPolicy::standard();
    policy.policies.set(AppPolicy::always, "Blocked");
    policy.policies.set(AppPolicy::always, "tmux");
    policy.policies.set(AppPolicy::always, "sysblock");
    policy.policies.set(AppPolicy::never, "Spared");
    policy.policies.set(AppPolicy::never, "rootspared");
    const std::set<std::int32_t> selfPIDs{100, 90};
    const std::set<std::int32_t> groups{300};

    struct Case {
        const char* name;
        ProcessEntry entry;
        Decision expected;
    };
    const Case cases[] = {
        {"self, even when set to always",
         {100, user, "/opt/Blocked", 5},
         protectedBy("the tollward itself")},
        {"an ancestor", {90, user, "/bin/zsh", 90}, protectedBy("the tollward itself")},
        {"never, looked up under the bundle's label",
         {20, user, "/Applications/Spared.app/Contents/Frameworks/Helper.app/Contents/MacOS/Helper",
          20},
         protectedBy("set to never limit")},
        {"root set to never", {21, 0, "/opt/rootspared", 21}, protectedBy("set to never limit")},
        {"root", {22, 0, "/opt/daemon", 22}, protectedBy("root process")},
        {"root set to always", {23, 0, "/opt/Blocked", 23}, Decision::allowed()},
        {"system directory set to always",
         {24, user, "/usr/bin/sysblock", 24},
         Decision::allowed()},
        {"always inside a protected session",
         {25, user, "/opt/Blocked", 300},
         protectedBy("part of a protected session")},
        {"always, itself a protected tool in the session",
         {26, user, "/opt/bin/tmux", 300},
         Decision::allowed()},
        {"system prefix before protected names",
         {27, user, "/System/Applications/Utilities/Terminal.app/Contents/MacOS/Terminal", 27},
         protectedBy("system component")},
        {"system directory", {28, user, "/usr/bin/curl", 28}, protectedBy("system component")},
        {"system prefix is case-sensitive", {29, user, "/USR/bin/curl", 29}, Decision::allowed()},
        {"terminal",
         {30, user, "/Applications/iTerm.app/Contents/MacOS/ITERM2", 30},
         protectedBy("protected tool (iTerm2)")},
        {"coding agent on the command line",
         {31, user, "/opt/homebrew/bin/claude", 31},
         protectedBy("protected tool (claude)")},
        {"coding agent's desktop app",
         {32, user, "/Applications/Claude.app/Contents/MacOS/Claude", 32},
         Decision::allowed()},
        {"in a protected session",
         {33, user, "/opt/homebrew/bin/node", 300},
         protectedBy("part of a protected session")},
        {"group 0 is no session", {34, user, "/opt/homebrew/bin/node", 0}, Decision::allowed()},
        {"ordinary app",
         {35, user, "/Applications/Safari.app/Contents/MacOS/Safari", 35},
         Decision::allowed()},
        // A short name stands where the executable could not be read; it is never a path.
        {"short name of a protected tool",
         {36, user, "[screen]", 36},
         protectedBy("protected tool (screen)")},
        {"short name shaped as a system path",
         {37, user, "[/usr/bin/evil]", 37},
         Decision::allowed()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policy.decide(c.entry, selfPIDs, groups), c.expected) << c.name;
    }
    // Without protected groups only the earlier checks can protect.
    EXPECT_EQ(policy.decide({25, user, "/opt/Blocked", 300}, selfPIDs, {}), Decision::allowed());
    EXPECT_EQ(policy.decide({33, user, "/opt/homebrew/bin/node", 300}, selfPIDs, {}),
              Decision::allowed());
}

TEST(ProtectionPolicyTests, ForcedTargetsOverrideTheLaterChecks) {
    const ProtectionPolicy policy{{"ssh"}, {"SSH"}, AppPolicyTable({{"ssh", AppPolicy::never}})};
    EXPECT_EQ(policy.decide({1, 0, "/usr/bin/autossh", 1}, {}, {1}), Decision::allowed());
    EXPECT_EQ(policy.decide({2, user, "/usr/bin/ssh", 2}, {}, {}),
              protectedBy("set to never limit"));
    EXPECT_EQ(policy.decide({3, 0, "/usr/bin/curl", 3}, {}, {}), protectedBy("root process"));
}

}  // namespace
}  // namespace tollward

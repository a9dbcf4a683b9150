/*
 * Tests how ProtectionPolicy decides whether a process may be limited: which executables count as
 * protected tools, which process groups become protected sessions, and the order in which the
 * self, never, root, always, system, tool and session checks apply. Policies are built from the
 * macOS or Linux program tables through standard() and may be given per-app always or never
 * settings. decide() is then called with a ProcessEntry, the PIDs to spare as self, and the
 * protected groups that protectedGroups() derives from a process table. Each case pairs an entry
 * of pid, uid, command and group with the expected Decision, and reason texts are compared
 * exactly.
 */
#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Decision = ProtectionPolicy::Decision;

// A non-zero uid, so that only entries given uid 0 meet the root-process check.
constexpr std::uint32_t user = 501;

ProtectionPolicy onMacOS() {
    return ProtectionPolicy::standard(ProtectedPrograms::macOS());
}

ProtectionPolicy onLinux() {
    return ProtectionPolicy::standard(ProtectedPrograms::linuxDesktop());
}

// The reason string must match decide()'s text exactly, including any tool name in parentheses.
Decision protectedBy(const char* reason) {
    return Decision::protectedBecause(reason);
}

TEST(ProtectionPolicyTests, DefaultPolicy) {
    const std::vector<std::string> documented{"Terminal", "iTerm2", "ssh",    "sshd",
                                              "tmux",     "screen", "claude", "codex"};
    const ProtectionPolicy macPolicy = onMacOS();
    // The macOS table is exactly the documented list, in this order, with no forced targets and no
    // per-app settings.
    EXPECT_EQ(macPolicy.protectedNames, documented);
    EXPECT_TRUE(macPolicy.forcedTargets.empty());
    EXPECT_TRUE(macPolicy.policies.isEmpty());

    // The documented names stay first and in order; the terminal emulators follow.
    const ProtectionPolicy linuxPolicy = onLinux();
    ASSERT_GT(linuxPolicy.protectedNames.size(), documented.size());
    EXPECT_TRUE(
        std::equal(documented.begin(), documented.end(), linuxPolicy.protectedNames.begin()));
    EXPECT_TRUE(linuxPolicy.forcedTargets.empty());
    EXPECT_TRUE(linuxPolicy.policies.isEmpty());

    // This machine decides with the Linux tables.
    const auto& running = ProtectionPolicy::standard();
    EXPECT_EQ(running.protectedNames, linuxPolicy.protectedNames);
    // /usr/bin/node passes while gnome-shell in the same directory is a system component, so on
    // Linux the system check goes by name and not by directory alone.
    EXPECT_EQ(running.decide({1, user, "/usr/bin/node", 1}, {}, {}), Decision::allowed());
    EXPECT_EQ(running.decide({2, user, "/usr/bin/gnome-shell", 2}, {}, {}),
              protectedBy("system component"));
}

TEST(ProtectionPolicyTests, ProtectedNamesAndGroups) {
    const ProtectionPolicy policy = onMacOS();
    struct Case {
        ProcessEntry entry;
        std::optional<std::string> name;
    };
    // Matching uses the last path component, ignores a trailing slash and reads bracketed short
    // names. ITERM2 under /opt/tools still yields the table's spelling iTerm2, the Claude desktop
    // binary yields no name, and sshfs is not taken for ssh.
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
        // The command is streamed so that a failing case names its path.
        EXPECT_EQ(policy.protectedName(c.entry), c.name) << c.entry.command;
        table[c.entry.pid] = c.entry;
    }
    // Group 0 is never protected; the path does not matter here.
    table[18] = ProcessEntry(18, user, "/usr/bin/ssh", 300);
    // Groups come from the entries that have a protected name. Pid 15 is ssh but sits in group 0,
    // so it adds nothing, while pid 18, also ssh, adds group 300; pids 13 and 16 have no name. An
    // empty table yields no groups.
    EXPECT_EQ(policy.protectedGroups(table), (std::set<std::int32_t>{10, 11, 12, 14, 17, 19, 300}));
    EXPECT_TRUE(policy.protectedGroups({}).empty());
}

TEST(ProtectionPolicyTests, Decisions) {
    ProtectionPolicy policy = onMacOS();
    // Blocked and sysblock are ordinary names, tmux is also a protected tool, and rootspared is
    // run by root in the cases below.
    policy.policies.set(AppPolicy::always, "Blocked");
    policy.policies.set(AppPolicy::always, "tmux");
    policy.policies.set(AppPolicy::always, "sysblock");
    policy.policies.set(AppPolicy::never, "Spared");
    policy.policies.set(AppPolicy::never, "rootspared");
    // Pids 100 and 90 stand for this process and an ancestor; group 300 is given as a protected
    // session directly rather than derived from a table.
    const std::set<std::int32_t> selfPIDs{100, 90};
    const std::set<std::int32_t> groups{300};

    struct Case {
        const char* name;
        ProcessEntry entry;
        Decision expected;
    };
    // The cases trace the check order. Self comes before everything, even always, and never beats
    // root. Always beats root and the system directories. Session membership still protects an
    // always entry unless that entry is itself a protected tool. The case-sensitive system
    // prefixes are checked before protected names.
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
        // The case name is streamed so that a failure points at the check being traced.
        EXPECT_EQ(policy.decide(c.entry, selfPIDs, groups), c.expected) << c.name;
    }
    // Without protected groups only the earlier checks can protect.
    EXPECT_EQ(policy.decide({25, user, "/opt/Blocked", 300}, selfPIDs, {}), Decision::allowed());
    EXPECT_EQ(policy.decide({33, user, "/opt/homebrew/bin/node", 300}, selfPIDs, {}),
              Decision::allowed());
}

TEST(ProtectionPolicyTests, DecisionsOnLinux) {
    // fwupd is set to always so that it can be tried in a system directory below.
    ProtectionPolicy policy = onLinux();
    policy.policies.set(AppPolicy::always, "fwupd");
    const std::set<std::int32_t> selfPIDs{100};
    // Two terminals lead groups 400 and 402, and a build step runs in each group.
    ProcessTable::Table table{
        {400, {400, user, "/usr/bin/konsole", 400}},
        {401, {401, user, "/usr/bin/make", 400}},
        {402, {402, user, "/usr/libexec/gnome-terminal-server", 402}},
        {403, {403, user, "/usr/bin/cc1plus", 402}},
    };
    const std::set<std::int32_t> groups = policy.protectedGroups(table);
    // protectedGroups goes by protected name alone: 402 becomes a session although decide() calls
    // its leader a system component rather than a protected tool.
    EXPECT_EQ(groups, (std::set<std::int32_t>{400, 402}));

    struct Case {
        ProcessEntry entry;
        Decision expected;
    };
    // The same gnome-terminal-server is a system component under /usr/libexec but a protected tool
    // under /usr/lib/gnome-terminal, so where a binary lies can change the reason. Under /usr/lib
    // and /usr/bin, firefox-esr and node pass while systemd, Xorg and gnome-shell do not.
    const Case cases[] = {
        // Applications installed by the distribution or by hand.
        {{10, user, "/usr/lib/firefox-esr/firefox-esr", 10}, Decision::allowed()},
        {{11, user, "/usr/share/code/code", 11}, Decision::allowed()},
        {{12, user, "/usr/bin/node", 12}, Decision::allowed()},
        {{13, user, "/opt/google/chrome/chrome", 13}, Decision::allowed()},
        {{14, user, "/home/ana/.local/bin/syncthing", 14}, Decision::allowed()},
        {{15, user, "/usr/bin/transmission-gtk", 15}, Decision::allowed()},
        {{16, user, "/usr/bin/gnome-shell-extension-prefs", 16}, Decision::allowed()},
        // The operating system and the desktop session.
        {{20, user, "/usr/bin/gnome-shell", 20}, protectedBy("system component")},
        {{21, user, "/usr/bin/Xwayland", 21}, protectedBy("system component")},
        {{22, user, "/usr/bin/pipewire", 22}, protectedBy("system component")},
        {{23, user, "/usr/bin/dbus-daemon", 23}, protectedBy("system component")},
        {{24, user, "/usr/libexec/xdg-desktop-portal", 24}, protectedBy("system component")},
        {{25, user, "/usr/lib/systemd/systemd", 25}, protectedBy("system component")},
        {{26, user, "/usr/lib/xorg/Xorg", 26}, protectedBy("system component")},
        {{27, user, "/usr/local/bin/sway", 27}, protectedBy("system component")},
        {{28, 0, "/usr/bin/node", 28}, protectedBy("root process")},
        // Terminals and what runs in their process groups.
        {{400, user, "/usr/bin/konsole", 400}, protectedBy("protected tool (konsole)")},
        {{29, user, "/usr/lib/gnome-terminal/gnome-terminal-server", 29},
         protectedBy("protected tool (gnome-terminal-server)")},
        {{402, user, "/usr/libexec/gnome-terminal-server", 402}, protectedBy("system component")},
        {{401, user, "/usr/bin/make", 400}, protectedBy("part of a protected session")},
        {{403, user, "/usr/bin/cc1plus", 402}, protectedBy("part of a protected session")},
        // Set to always block: a target even in a system directory.
        {{30, user, "/usr/libexec/fwupd/fwupd", 30}, Decision::allowed()},
        // Short names, of executables that could not be read (the kernel cuts them at 15 bytes).
        {{40, user, "[ssh-agent]", 40}, protectedBy("system component")},
        {{41, user, "[gnome-keyring-d]", 41}, protectedBy("system component")},
        {{42, user, "[gnome-keyring]", 42}, Decision::allowed()},
        {{43, user, "[gnome-terminal-]", 43},
         protectedBy("protected tool (gnome-terminal-server)")},
        {{44, user, "[/usr/sbin/fake]", 44}, Decision::allowed()},
    };
    // gnome-keyring-d and gnome-terminal- are each 15 bytes and still match, the second resolving
    // to gnome-terminal-server. gnome-keyring, at 13 bytes, stays allowed, and a bracketed path is
    // never read as a system directory.
    for (const Case& c : cases) {
        EXPECT_EQ(policy.decide(c.entry, selfPIDs, groups), c.expected) << c.entry.command;
    }
}

TEST(ProtectionPolicyTests, ForcedTargetsOverrideTheLaterChecks) {
    // The three fields are given directly, as protected names, forced targets and per-app
    // settings. ssh is both protected and set to never, and SSH is the only forced target.
    const ProtectionPolicy policy{{"ssh"}, {"SSH"}, AppPolicyTable({{"ssh", AppPolicy::never}})};
    // autossh runs as root, in a system directory and in protected group 1, yet it is allowed, so
    // the forced target passes all of those checks.
    EXPECT_EQ(policy.decide({1, 0, "/usr/bin/autossh", 1}, {}, {1}), Decision::allowed());
    // never is checked before forced targets, so ssh stays protected.
    EXPECT_EQ(policy.decide({2, user, "/usr/bin/ssh", 2}, {}, {}),
              protectedBy("set to never limit"));
    // curl is not a forced target, so the root check still applies.
    EXPECT_EQ(policy.decide({3, 0, "/usr/bin/curl", 3}, {}, {}), protectedBy("root process"));
}

}  // namespace
}  // namespace tollward

#pragma once

#include <span>
#include <string_view>

namespace tollward {

// What a platform counts as its own components and as terminals, for the protection decision.
// Tables, not probes: the macOS one is exercised on any machine.
struct ProtectedPrograms {
    // Executables under these directories belong to the operating system.
    std::span<const std::string_view> systemPrefixes;
    // Executable names of the desktop session's own programs, wherever they are installed.
    std::span<const std::string_view> systemNames;
    // Terminal emulators protected alongside the built-in tool names.
    std::span<const std::string_view> terminals;

    // The programs of this machine's platform.
    [[nodiscard]] static ProtectedPrograms current();
    [[nodiscard]] static ProtectedPrograms macOS();
    [[nodiscard]] static ProtectedPrograms linuxDesktop();
};

}  // namespace tollward

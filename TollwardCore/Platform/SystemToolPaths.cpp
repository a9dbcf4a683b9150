/*
 * Builds the paths of the tools the program runs. On macOS these are fixed system locations;
 * elsewhere they are files in a tollward-tools directory beside the running program. Both sets use
 * /bin/sh as the shell.
 */
#include "TollwardCore/Platform/SystemToolPaths.hpp"

#include <system_error>

namespace tollward {

namespace {

std::filesystem::path runningProgramDirectory() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the tools point under /nonexistent rather than at a
    // relative path.
    return error ? std::filesystem::path("/nonexistent") : program.parent_path();
}

}  // namespace

SystemToolPaths SystemToolPaths::macOS() {
    return {"/usr/bin/nettop", "/bin/ps",           "/sbin/route",
            "/sbin/ifconfig",  "/usr/sbin/netstat", "/usr/sbin/networksetup",
            "/bin/sh"};
}

SystemToolPaths SystemToolPaths::standIns(const std::filesystem::path& directory) {
    // The braced values follow the struct's field order, nettop through networksetup, then shell.
    const auto tool = [&](const char* name) { return (directory / name).string(); };
    return {tool("nettop"),  tool("ps"),           tool("route"), tool("ifconfig"),
            tool("netstat"), tool("networksetup"), "/bin/sh"};
}

const SystemToolPaths& SystemToolPaths::current() {
#if defined(__APPLE__)
    // A function-local static: it is built on the first call, and every later call returns the
    // same object.
    static const SystemToolPaths paths = macOS();
#else
    static const SystemToolPaths paths = standIns(runningProgramDirectory() / "tollward-tools");
#endif
    return paths;
}

}  // namespace tollward

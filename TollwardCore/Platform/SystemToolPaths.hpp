#pragma once

#include <filesystem>
#include <string>

namespace tollward {

// Where the system tools the program reads live: the system's own on macOS; elsewhere our
// stand-ins, installed in "tollward-tools" beside the running program and never found via PATH.
struct SystemToolPaths {
    std::string nettop;
    std::string ps;
    std::string route;
    std::string ifconfig;
    std::string netstat;
    std::string networksetup;
    std::string shell;

    // The tools of this machine.
    [[nodiscard]] static const SystemToolPaths& current();
    [[nodiscard]] static SystemToolPaths macOS();
    // The stand-ins in `directory`, with the system's /bin/sh.
    [[nodiscard]] static SystemToolPaths standIns(const std::filesystem::path& directory);
};

}  // namespace tollward

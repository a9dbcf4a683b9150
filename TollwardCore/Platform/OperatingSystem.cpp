/*
 * Reads the kernel release through uname and reduces it to three dot-joined numbers, and names the
 * running executable from the /proc/self/exe link, falling back to the short invocation name the
 * GNU C library keeps. Each reader hands its raw text to a parser that takes only a string and
 * touches no system state.
 */
#include "TollwardCore/Platform/OperatingSystem.hpp"

#include <errno.h>
#include <sys/utsname.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace tollward::OperatingSystem {

std::string version() {
    utsname names{};
    if (uname(&names) != 0) {
        // With uname failing, the empty release yields "0.0.0".
        return versionFromRelease("");
    }
    return versionFromRelease(names.release);
}

std::string versionFromRelease(std::string_view release) {
    std::array<std::uint64_t, 3> numbers{};
    const char* position = release.data();
    const char* const end = release.data() + release.size();
    // For "6.1.0-18-amd64" the loop reads 6, 1 and 0 and stops at "-". For "5.15" it stops before
    // a third dot, leaving the patch at 0.
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) {
            if (position == end || *position != '.') {
                break;
            }
            ++position;
        }
        const auto [next, error] = std::from_chars(position, end, numbers[index]);
        if (error != std::errc()) {
            // A part with no digits or too large for 64 bits counts as 0 and ends the parse, so
            // "6.x" gives "6.0.0".
            numbers[index] = 0;
            break;
        }
        position = next;
    }
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]);
}

std::string processName() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (std::string base = executableName(executable.native()); !base.empty()) {
            return base;
        }
    }
    // Reached when the link cannot be read or ends in no file name.
    return program_invocation_short_name;
}

std::string executableName(std::string_view linkTarget) {
    constexpr std::string_view replaced = " (deleted)";
    // The suffix goes before the file name is taken, so "/usr/bin/tool (deleted)" gives "tool".
    if (linkTarget.ends_with(replaced)) {
        linkTarget.remove_suffix(replaced.size());
    }
    return std::filesystem::path(linkTarget).filename().string();
}

}  // namespace tollward::OperatingSystem

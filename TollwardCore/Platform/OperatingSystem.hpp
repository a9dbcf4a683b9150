#pragma once

#include <string>
#include <string_view>

// The running system as the user agent names it, and this process as the system names it.
namespace tollward::OperatingSystem {

inline constexpr std::string_view name = "Linux";

// The kernel's major, minor and patch numbers joined by ".", from uname.
[[nodiscard]] std::string version();

// The leading "major.minor.patch" numbers of a kernel release such as "6.1.0-18-amd64", each
// written as a plain decimal number; a missing number counts as 0.
[[nodiscard]] std::string versionFromRelease(std::string_view release);

// The base name of this process's executable; a copy under another name has that other name.
[[nodiscard]] std::string processName();

// The base name of the file an executable link ("/proc/<pid>/exe") points to, without the
// " (deleted)" that Linux appends once that file was replaced while running (an upgrade).
[[nodiscard]] std::string executableName(std::string_view linkTarget);

}  // namespace tollward::OperatingSystem

#include "TollwardCore/Platform/OperatingSystem.hpp"

#include <sys/utsname.h>

#include <array>
#include <charconv>
#include <cstdint>

namespace tollward::OperatingSystem {

std::string version() {
    utsname names{};
    if (uname(&names) != 0) {
        return versionFromRelease("");
    }
    return versionFromRelease(names.release);
}

std::string versionFromRelease(std::string_view release) {
    std::array<std::uint64_t, 3> numbers{};
    const char* position = release.data();
    const char* const end = release.data() + release.size();
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) {
            if (position == end || *position != '.') {
                break;
            }
            ++position;
        }
        const auto [next, error] = std::from_chars(position, end, numbers[index]);
        if (error != std::errc()) {
            numbers[index] = 0;
            break;
        }
        position = next;
    }
    return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." +
           std::to_string(numbers[2]);
}

}  // namespace tollward::OperatingSystem

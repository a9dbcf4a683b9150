// Arbitrary bytes as the start time `ps -o lstart=` prints for a process: a text that names an
// instant names a whole second, and names the process it was read from. The same bytes as a
// `ps -o lstart=,comm=` line: the start time that splits off is a piece of the line, and the
// command after it is never empty nor padded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Enforcement/ProcessIdentity.hpp"

namespace {

bool isBlank(char c) {
    return std::string_view(" \t\n\r\v\f").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parts = tollward::ProcessIdentity::splitStartAndCommand(text)) {
        if (parts->command.empty() || isBlank(parts->command.front()) ||
            isBlank(parts->command.back()) || text.find(parts->start) == std::string_view::npos) {
            std::abort();
        }
    }
    const auto instant = tollward::ProcessIdentity::startInstant(text);
    if (!instant) {
        return 0;
    }
    const tollward::Calendar calendar;
    if (std::floor(instant->unixTime()) != instant->unixTime() ||
        !tollward::ProcessIdentity::sameStart(text, text, calendar)) {
        std::abort();
    }
    return 0;
}

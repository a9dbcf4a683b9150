// Arbitrary bytes as the start time `ps -o lstart=` prints for a process: a text that names an
// instant names a whole second, and names the process it was read from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Enforcement/ProcessIdentity.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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

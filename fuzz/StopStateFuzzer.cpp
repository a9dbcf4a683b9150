// Arbitrary bytes as the /proc texts a stop is read from, a process's status and a thread's
// stat: a state is read only after the last parenthesis, and a status without a state line
// tells nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Platform/StopState.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t close = text.rfind(')');
    if (tollward::StopState::threadHolds(text) &&
        (close == std::string_view::npos || close + 2 >= text.size())) {
        std::abort();
    }
    if (tollward::StopState::shown(text) && text.find("State:") == std::string_view::npos) {
        std::abort();
    }
    return 0;
}

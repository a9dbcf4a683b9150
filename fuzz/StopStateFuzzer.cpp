// Arbitrary bytes as the /proc texts a stop is read from, a process's status and a thread's
// stat: a state is read only after the last parenthesis, a status without a state line tells
// nothing, and what a stop signal stopped always shows a stop, in a process or in a thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TollwardCore/Platform/StopState.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t close = text.rfind(')');
    const auto holds = tollward::StopState::threadHolds(text);
    if (holds && (close == std::string_view::npos || close + 2 >= text.size())) {
        std::abort();
    }
    if (tollward::StopState::liveThreadsStopped({std::string(text)}) && !holds.value_or(false)) {
        std::abort();
    }
    const auto shown = tollward::StopState::shown(text);
    if (shown && text.find("State:") == std::string_view::npos) {
        std::abort();
    }
    // With one state line both read the same one.
    const std::size_t state = text.find("State:");
    if (state != std::string_view::npos &&
        text.find("State:", state + 1) == std::string_view::npos) {
        const auto stopped = tollward::StopState::stopped(text);
        if (stopped.has_value() != shown.has_value() || (stopped.value_or(false) && !*shown)) {
            std::abort();
        }
    }
    return 0;
}

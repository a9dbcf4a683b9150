// Arbitrary bytes as "liveness.json": decoding must never crash, and whatever it accepts must be
// written back to an equal value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Sampling/LivenessStats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto stats = LivenessStats::decode(text);
    if (!stats) {
        return 0;
    }
    (void)stats->tollwardedDurationText();
    (void)stats->triggerSummary();
    if (LivenessStats::decode(Json::dump(stats->toJson())) != stats) {
        std::abort();
    }
    return 0;
}

// Arbitrary bytes as "ledger.json": decoding must never crash, and whatever it accepts must
// restore into a ledger, give back the same snapshot and be written as text that reads back
// to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "TollwardCore/Sampling/UsageLedger.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto snapshot = UsageLedger::Snapshot::decode(text);
    if (!snapshot) {
        return 0;
    }
    // An endless retention keeps every bucket, whatever its time.
    constexpr double forever = std::numeric_limits<double>::infinity();
    UsageLedger ledger(forever, 5, CountDirection::both);
    ledger.restore(*snapshot);
    (void)ledger.totals(forever, Date(0));
    const auto written = UsageLedger::Snapshot::decode(ledger.image().encode());
    if (ledger.snapshot() != *snapshot || !written || *written != *snapshot) {
        std::abort();
    }
    return 0;
}

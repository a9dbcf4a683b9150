// Arbitrary text as a budget file or a plan profile, then the arithmetic over what decoded.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "TollwardCore/Storage/BudgetStore.hpp"
#include "TollwardCore/Storage/PlanProfile.hpp"

// The same text is tried as a plan profile only when it parses as JSON, and that result is
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto value = tollward::Json::parse(text)) {
        (void)tollward::PlanProfile::fromJson(*value);
    }
    // Decoding the text as a budget store does not depend on the profile path; when it fails,
    // nothing else runs.
    auto store = tollward::BudgetStore::decode(text);
    if (!store) {
        return 0;
    }
    const tollward::Calendar calendar;
    // A fixed instant keeps the date input the same on every run.
    const tollward::Date now(8.1e8);
    (void)store->status(now, calendar);
    (void)store->dailyStatus(now, calendar);
    // These calls change the store one after another, so each sees what the earlier ones did; the
    // final state is then encoded and decoded once more.
    store->accountFor({1, 2}, "en0", now, calendar);
    store->add(3, now, calendar);
    store->dateCalibration(now, calendar);
    (void)store->calibrationPrecedesCycle(now, calendar);
    store->moveCalibrationBack(3600, now, calendar);
    store->calibrate(4, now, calendar);
    (void)tollward::BudgetStore::decode(tollward::Json::dump(store->toJson()));
    return 0;
}

// Arbitrary bytes as "settings.json": reading must never crash, and whatever it accepts must be
// written back into a file that reads again, or the next start would lose every setting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Storage/SettingsFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto settings = SettingsFile::parse(text);
    if (!settings) {
        return 0;
    }
    (void)settings->requiredRetention();
    (void)settings->primaryWindow();
    (void)settings->dailyBudgetBytes();
    const auto written = SettingsFile::parse(Json::dump(SettingsFile::encode(*settings)));
    if (!written || written->profiles.size() != settings->profiles.size() ||
        written->activeProfileID != settings->activeProfileID ||
        written->appPolicies != settings->appPolicies) {
        std::abort();
    }
    return 0;
}

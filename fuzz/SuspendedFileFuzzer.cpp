// Arbitrary bytes as "suspended.json": decoding must never crash, and whatever it accepts must be
// written, read back and written again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TollwardCore/Enforcement/SuspendedFile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto contents = SuspendedFile::decode(text);
    if (!contents) {
        return 0;
    }
    const std::string written = Json::dump(SuspendedFile::encode(contents->apps, contents->shells));
    const auto again = SuspendedFile::decode(written);
    if (!again || Json::dump(SuspendedFile::encode(again->apps, again->shells)) != written) {
        std::abort();
    }
    return 0;
}

// Arbitrary bytes as a traffic snapshot: the parser and the LAN filter must never crash or hang,
// and every sample must come from a connection row of one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "TollwardCore/Sampling/LANClassifier.hpp"
#include "TollwardCore/Sampling/NettopParser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the interface filter.
    const std::optional<std::string_view> filters[] = {std::nullopt, "", "en0"};
    const auto filter = filters[data[0] % 3];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    for (const auto& sample : NettopParser::parse(text, filter)) {
        if (sample.pid < 0 || sample.connection.find('\n') != std::string_view::npos ||
            LANClassifier::isLANConnection(sample.connection)) {
            std::abort();
        }
    }
    (void)LANClassifier::isLANConnection(text);
    (void)LANClassifier::host(text);
    (void)LANClassifier::port(text);
    return 0;
}

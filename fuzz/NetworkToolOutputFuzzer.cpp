// Arbitrary text as the output of route, ifconfig, netstat and networksetup.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TollwardCore/Sampling/InterfaceNames.hpp"
#include "TollwardCore/Sampling/MeteredNetwork.hpp"
#include "TollwardCore/Storage/InterfaceCounter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The description callback returns a copy of the same input, so that path is fed fuzz text
    // too.
    const std::string description(text);
    // The interface that evaluate picks from the text then drives one counter parse, beside a
    // second parse for a fixed "en0".
    const auto status = tollward::MeteredNetwork::evaluate(
        text, [&] { return description; }, tollward::MeteredNetwork::defaultHotspotGateways());
    (void)tollward::InterfaceCounter::parse(text, status.interface);
    (void)tollward::InterfaceCounter::parse(text, "en0");
    // The name table parsed from the same text is then used to display the interface that evaluate
    // chose.
    const auto table = tollward::InterfaceNames::parse(text);
    (void)tollward::InterfaceNames::display(status.interface, table);
    return 0;
}

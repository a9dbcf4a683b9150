/*
 * Reads one network interface's cumulative byte counters by running netstat through the given
 * CommandRunner, and converts a counter pair to and from JSON. `current` hands the tool's output
 * to `parse`, which returns the counters from the first row that names the interface, is its
 * link-level row and has two counters that parse.
 */
#include "TollwardCore/Storage/InterfaceCounter.hpp"

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward {

namespace {

constexpr double toolTimeout = 4.0;

}  // namespace

std::optional<InterfaceCounter> InterfaceCounter::current(CommandRunner& runner,
                                                          const std::string& interface,
                                                          const SystemToolPaths& tools) {
    if (interface.empty()) {
        return std::nullopt;
    }
    const auto output = runner.run(tools.netstat, {"-ib", "-I", interface}, toolTimeout);
    if (!output) {
        return std::nullopt;
    }
    return parse(*output, interface);
}

std::optional<InterfaceCounter> InterfaceCounter::parse(std::string_view netstatOutput,
                                                        std::string_view interface) {
    for (const std::string_view line : ToolText::splitDroppingEmpty(netstatOutput, '\n')) {
        const auto columns = ToolText::splitDroppingEmpty(line, ' ');
        const std::size_t n = columns.size();
        // Short rows are skipped.
        if (n < 10) {
            continue;
        }
        std::string_view name = columns[0];
        // netstat stars an interface that is down.
        if (name.ends_with('*')) {
            name.remove_suffix(1);
        }
        if (name != interface || !columns[2].starts_with("<Link")) {
            continue;
        }
        // Counted from the end, so rows with and without an address column both fit.
        const auto inBytes = ToolText::parseUInt64(columns[n - 5]);
        const auto outBytes = ToolText::parseUInt64(columns[n - 2]);
        // A matching row whose counters do not parse does not end the search: later rows are still
        // tried.
        if (inBytes && outBytes) {
            return InterfaceCounter{*inBytes, *outBytes};
        }
    }
    return std::nullopt;
}

Json::Ordered InterfaceCounter::toJson() const {
    Json::Ordered object = Json::Ordered::object();
    object["inBytes"] = inBytes;
    object["outBytes"] = outBytes;
    return object;
}

std::optional<InterfaceCounter> InterfaceCounter::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto inBytes = reader.requiredUInt64("inBytes");
    const auto outBytes = reader.requiredUInt64("outBytes");
    // Both values are dereferenced below only after the reader reports that every required field
    // was read.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return InterfaceCounter{*inBytes, *outBytes};
}

}  // namespace tollward

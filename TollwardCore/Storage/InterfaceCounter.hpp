#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"

namespace tollward {

// The cumulative byte counters of one network interface since they were last reset.
struct InterfaceCounter {
    std::uint64_t inBytes = 0;
    std::uint64_t outBytes = 0;

    // Both directions together; wraps around on overflow as the counters themselves do.
    [[nodiscard]] std::uint64_t totalBytes() const noexcept { return inBytes + outBytes; }

    // Runs the tools' `netstat -ib -I <interface>`; absent for an empty name, a failed run or
    // no row.
    [[nodiscard]] static std::optional<InterfaceCounter> current(
        CommandRunner& runner, const std::string& interface,
        const SystemToolPaths& tools = SystemToolPaths::current());
    // The interface's link-level row of `netstat -ib` output.
    [[nodiscard]] static std::optional<InterfaceCounter> parse(std::string_view netstatOutput,
                                                               std::string_view interface);

    [[nodiscard]] Json::Ordered toJson() const;
    // Absent unless both counters are present as unsigned 64-bit integers.
    [[nodiscard]] static std::optional<InterfaceCounter> fromJson(const Json::Value& value);

    bool operator==(const InterfaceCounter&) const = default;
};

}  // namespace tollward

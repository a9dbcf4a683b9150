#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Calendar.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"

// When an app set to always block is caught reaching for the hotspot.
namespace tollward::BlockedAppTrigger {

inline constexpr double windowSeconds = 60.0;
inline constexpr std::uint64_t floorBytes = 256 * 1024;
inline constexpr std::string_view floorDescription = "256 KB";

// What the app moved in the `windowSeconds` up to `at`.
[[nodiscard]] std::uint64_t usage(const std::string& app, const UsageLedger& ledger, Date at);

// True from `floorBytes` on.
[[nodiscard]] constexpr bool isTriggered(std::uint64_t bytes) noexcept {
    return bytes >= floorBytes;
}

// When "stop asking today" ends: the next local midnight after `after`.
[[nodiscard]] Date muteDeadline(Date after, const Calendar& calendar);

}  // namespace tollward::BlockedAppTrigger

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Warnings/AlertBadge.hpp"

namespace tollward {

// Presentation rules shared by the engine, the warnings and the views.
namespace MenuPresentation {

// The colour of the panel header.
enum class Tone { off, active, standby };
// How close a row's usage is to its limit.
enum class Level { safe, caution, danger };

// The menu-bar item: a short title beside a symbol (a symbol-image name).
struct MenuBar {
    std::string title;
    std::string symbol;

    bool operator==(const MenuBar&) const = default;
};

[[nodiscard]] std::string_view rawValue(Tone tone) noexcept;
[[nodiscard]] std::string_view rawValue(Level level) noexcept;

// Watching traffic: running, and on a metered network or not restricted to those.
[[nodiscard]] bool isTollwarding(bool isRunning, bool isMetered, bool meteredOnly) noexcept;
[[nodiscard]] Tone tone(bool isRunning, bool isMetered, bool meteredOnly) noexcept;
[[nodiscard]] std::string statusTitle(bool isRunning, bool isMetered, bool meteredOnly);

// The menu-bar item for the engine's state. `budgetFraction` is the used share of the monthly
// plan (0...1), absent without a budget; `now` decides whether the alert still takes over.
[[nodiscard]] MenuBar menuBar(bool isRunning, bool isMetered, bool meteredOnly, int suspendedCount,
                              const std::optional<AlertBadge>& alert,
                              std::optional<double> budgetFraction, bool idleTether, Date now);

// bytes / thresholdBytes capped at 1; 0 for a threshold of 0.
[[nodiscard]] double ratio(std::uint64_t bytes, std::uint64_t thresholdBytes) noexcept;
// Below 0.5 safe, below 0.85 caution, else danger.
[[nodiscard]] Level level(double ratio) noexcept;

// The names of a comma-separated list, trimmed of blanks and tabs, empty ones dropped, in order.
[[nodiscard]] std::vector<std::string> parseNameList(std::string_view text);

}  // namespace MenuPresentation

}  // namespace tollward

#pragma once

#include <string>
#include <string_view>

// The texts of the tether hint, decided without any widget. They name the running system.
namespace tollward::TetherHintRowModel {

inline constexpr std::string_view title = "Your iPhone is connected, but traffic isn't using it";
inline constexpr std::string_view steps =
    "1. Open Network settings\n"
    "2. Click \u22EF at the bottom \u2192 Set Service Order\n"
    "3. Drag iPhone USB above Wi-Fi";
inline constexpr std::string_view dismissButton = "Don't show again";

// Names the interface that carries the traffic, when there is one.
[[nodiscard]] std::string detail(std::string_view interface, std::string_view activeInterface);
// "How to fix" until the steps are shown, then "Open Network settings".
[[nodiscard]] std::string_view firstButton(bool showsSteps) noexcept;

}  // namespace tollward::TetherHintRowModel

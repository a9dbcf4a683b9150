#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tollward {

// The tabs of the settings window, in display order.
enum class SettingsTab { plan, rules, apps, log, about };

inline constexpr std::array<SettingsTab, 5> allSettingsTabs{
    SettingsTab::plan, SettingsTab::rules, SettingsTab::apps, SettingsTab::log, SettingsTab::about};

[[nodiscard]] std::string_view rawValue(SettingsTab tab) noexcept;
// Absent for any text other than the five raw values (compared case-sensitively).
[[nodiscard]] std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw) noexcept;

}  // namespace tollward

/*
 * Converts each settings tab to its raw text and back. The reverse lookup walks allSettingsTabs
 * and compares against rawValue, so both directions agree for every tab in that list.
 */
#include "TollwardCore/SettingsTab.hpp"

namespace tollward {

std::string_view rawValue(SettingsTab tab) noexcept {
    switch (tab) {
        case SettingsTab::plan:
            return "plan";
        case SettingsTab::rules:
            return "rules";
        case SettingsTab::apps:
            return "apps";
        case SettingsTab::log:
            return "log";
        case SettingsTab::about:
            return "about";
    }
    // Reached only for a value outside the named cases, which then reads as the plan tab.
    return "plan";
}

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw) noexcept {
    for (const SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

}  // namespace tollward

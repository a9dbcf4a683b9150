/*
 * Maps each settings tab to its raw text and back through one constexpr table. A static_assert
 * checks that table against allSettingsTabs with isCompleteRawValueTable at compile time.
 */
#include "TollwardCore/Warnings/SettingsTab.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<SettingsTab, 5> settingsTabRawValues{{
    {SettingsTab::plan, "plan"},
    {SettingsTab::rules, "rules"},
    {SettingsTab::apps, "apps"},
    {SettingsTab::log, "log"},
    {SettingsTab::about, "about"},
}};
// A false result stops the build, so a tab added to allSettingsTabs needs its entry here too.
static_assert(isCompleteRawValueTable(settingsTabRawValues, allSettingsTabs));

}  // namespace

std::string_view rawValue(SettingsTab tab) noexcept {
    return rawValueIn(settingsTabRawValues, tab);
}

std::optional<SettingsTab> settingsTabFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(settingsTabRawValues, raw);
}

}  // namespace tollward

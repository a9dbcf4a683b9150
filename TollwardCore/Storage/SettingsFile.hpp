#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/TollwardSettings.hpp"

// "settings.json": the settings value in the profiles form. For older readers the active
// profile's plan size, cycle day, usage profile and rules are also written at the top level;
// a file without profiles is read as that older single-plan form and migrated.
namespace tollward::SettingsFile {

// Every key in its documented order; "updateLastCheckedAt" only when there was a check.
[[nodiscard]] Json::Ordered encode(const TollwardSettings& settings);

// Missing or null keys take their defaults; a key of the wrong type, an unknown enumeration
// value or a profile or rule that does not decode rejects the whole document, while a bad
// "appPolicies" value costs only its own entries. The extra protected names become never
// policies, and an active id or interface memory that names no profile is repaired.
[[nodiscard]] std::optional<TollwardSettings> decode(const Json::Value& document);
// The file's text: absent when it is not JSON or does not decode.
[[nodiscard]] std::optional<TollwardSettings> parse(std::string_view text);

// Absent when there is no readable file or it was rejected; a rejected file is kept as
// "settings.json.rejected" (or a numbered copy, "settings.json.2.rejected" and on, when that name
// is taken) so that the next save does not destroy it.
[[nodiscard]] std::optional<TollwardSettings> load(
    const std::filesystem::path& directory = Persistence::directory());
void save(const TollwardSettings& settings,
          const std::filesystem::path& directory = Persistence::directory());

}  // namespace tollward::SettingsFile

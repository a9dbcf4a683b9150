#pragma once

#include <optional>
#include <string>

#include "TollwardCore/Foundation/Json.hpp"

namespace tollward {

// The update feed's record for one running version: the latest version and where to get it.
struct UpdateManifest {
    std::string latestVersion;
    // Kept as text; whether it can be used is judged when the manifest is.
    std::string downloadURL;
    std::optional<std::string> releaseNotesURL;
    std::optional<std::string> minimumSystemVersion;

    bool operator==(const UpdateManifest&) const = default;

    // Absent optional fields are left out.
    [[nodiscard]] Json::Ordered toJson() const;
    // Absent when the value is not an object, a required key is missing or null, or any known
    // key holds something other than a string. Unknown keys are ignored.
    [[nodiscard]] static std::optional<UpdateManifest> fromJson(const Json::Value& value);
};

}  // namespace tollward

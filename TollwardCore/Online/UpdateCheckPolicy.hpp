#pragma once

#include <optional>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Online/UpdateCheckOutcome.hpp"
#include "TollwardCore/Online/UpdateManifest.hpp"
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"

// When an update check is due, and what a fetched manifest means for the running version.
namespace tollward::UpdateCheckPolicy {

// Seconds between two checks.
inline constexpr double interval = 86400.0;

// Due only with consent, and then when no check was made yet, the last one lies after `now`
// (the clock went back) or a whole interval has passed since it.
[[nodiscard]] bool shouldCheck(UpdateCheckConsent consent, std::optional<Date> lastCheckedAt,
                               Date now) noexcept;

// An unusable download address makes the manifest unreadable whatever the versions say; an
// update is offered only to a running version older than the latest, and not to a system older
// than the manifest's minimum when both system versions are known and readable.
[[nodiscard]] UpdateCheckOutcome outcome(const std::string& currentVersion,
                                         const UpdateManifest& manifest,
                                         const std::optional<std::string>& systemVersion);

}  // namespace tollward::UpdateCheckPolicy

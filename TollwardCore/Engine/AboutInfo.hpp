#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Engine/AppEdition.hpp"

// The support data of the about page and the texts made from it.
namespace tollward::AboutInfo {

// The product's web page, on the configured web-site host.
[[nodiscard]] const std::string& website();
// The support address (TOLLWARD_CONTACT_EMAIL when the program is configured).
[[nodiscard]] std::string_view contactEmail() noexcept;

// "1.4 (212)"; the short version alone without a build, "dev" without a short version. Empty
// texts count as missing.
[[nodiscard]] std::string displayVersion(const std::optional<std::string_view>& shortVersion,
                                         const std::optional<std::string_view>& build);

// Four lines for a support request: edition and version, the system, whether watching is on
// and whether the network is metered.
[[nodiscard]] std::string diagnostics(AppEdition edition, std::string_view version,
                                      std::string_view os, bool isMetered, bool isRunning);

}  // namespace tollward::AboutInfo

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Online/UpdateCheckResult.hpp"
#include "TollwardCore/Online/UpdateManifestFetching.hpp"
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"

namespace tollward {

// The once-a-day update check: fetches the running version's manifest when a check is due and
// judges it. Holds no mutable state.
class UpdateChecker {
public:
    UpdateChecker(std::shared_ptr<const UpdateManifestFetching> fetcher, std::string manifestURL);

    // The feed address of the running version: "https://<web site>/tollward/appcast/<version>.json"
    // with the parsed version's components as plain numbers, or the fallback when the text is
    // not a version.
    [[nodiscard]] static std::string manifestURL(std::string_view currentVersion);
    // "https://<web site>/tollward/appcast.json".
    [[nodiscard]] static const std::string& fallbackManifestURL();
    // The "User-Agent" both network clients send: "Tollward/<version> (<system> <systemVersion>)".
    [[nodiscard]] static std::string userAgent(std::string_view version,
                                               std::string_view systemVersion);

    // Skipped unless a check is due; otherwise fetches and judges the manifest. Every failure
    // ends as up to date, and a made check always carries `now`, so the next comes a day later.
    // Blocks while fetching; call it off the main thread.
    [[nodiscard]] UpdateCheckResult check(UpdateCheckConsent consent,
                                          std::optional<Date> lastCheckedAt,
                                          const std::string& currentVersion,
                                          const std::string& systemVersion, Date now) const;

private:
    std::shared_ptr<const UpdateManifestFetching> fetcher_;
    std::string manifestURL_;
};

}  // namespace tollward

/*
 * Builds the per-version feed address and the User-Agent text, and runs one check. The policy
 * decides whether a check is due, the injected fetcher gets the manifest from the address given at
 * construction, and the policy judges it. Every check that runs is stamped with `now`.
 */
#include "TollwardCore/Online/UpdateChecker.hpp"

#include <utility>

#include "TollwardCore/Online/AppVersion.hpp"
#include "TollwardCore/Online/ServiceHosts.hpp"
#include "TollwardCore/Online/UpdateCheckPolicy.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward {

namespace {

std::string websiteAddress(std::string_view path) {
    return "https://" + std::string(ServiceHosts::website()) + std::string(path);
}

}  // namespace

UpdateChecker::UpdateChecker(std::shared_ptr<const UpdateManifestFetching> fetcher,
                             std::string manifestURL)
    : fetcher_(std::move(fetcher)), manifestURL_(std::move(manifestURL)) {}

std::string UpdateChecker::manifestURL(std::string_view currentVersion) {
    const auto version = AppVersion::parse(currentVersion);
    if (!version) {
        return fallbackManifestURL();
    }
    // Only a version that parses gets its own feed; the dotted text of the parsed version forms
    // the file name.
    return websiteAddress("/tollward/appcast/" + version->dottedText() + ".json");
}

const std::string& UpdateChecker::fallbackManifestURL() {
    // The function-local static is built once on first use, its initialisation is thread-safe, and
    // the returned reference stays valid for the whole program.
    static const std::string url = websiteAddress("/tollward/appcast.json");
    return url;
}

std::string UpdateChecker::userAgent(std::string_view version, std::string_view systemVersion) {
    return "Tollward/" + std::string(version) + " (" + std::string(OperatingSystem::name) + " " +
           std::string(systemVersion) + ")";
}

UpdateCheckResult UpdateChecker::check(UpdateCheckConsent consent,
                                       std::optional<Date> lastCheckedAt,
                                       const std::string& currentVersion,
                                       const std::string& systemVersion, Date now) const {
    if (!UpdateCheckPolicy::shouldCheck(consent, lastCheckedAt, now)) {
        return UpdateCheckResult::skipped();
    }
    // The address comes from construction, not from manifestURL(currentVersion); the caller
    // chooses which one to pass.
    const auto fetched = fetcher_->fetchManifest(manifestURL_);
    const auto* manifest = std::get_if<UpdateManifest>(&fetched);
    // Any fetch error, whether transport, status or payload, still carries `now`. A failing server
    // is therefore tried again only after a full interval, not on every call.
    if (manifest == nullptr) {
        return UpdateCheckResult{UpdateCheckOutcome::upToDate(), now};
    }
    return UpdateCheckResult{UpdateCheckPolicy::outcome(currentVersion, *manifest, systemVersion),
                             now};
}

}  // namespace tollward

/*
 * Decides from consent and the last check time whether a check is due. It also judges a fetched
 * manifest against the running and system versions, using version parsing and the secure-address
 * test.
 */
#include "TollwardCore/Online/UpdateCheckPolicy.hpp"

#include "TollwardCore/Online/AppVersion.hpp"
#include "TollwardCore/Platform/WebAddress.hpp"

namespace tollward::UpdateCheckPolicy {

bool shouldCheck(UpdateCheckConsent consent, std::optional<Date> lastCheckedAt, Date now) noexcept {
    if (consent != UpdateCheckConsent::granted) {
        return false;
    }
    if (!lastCheckedAt) {
        return true;
    }
    // A negative elapsed time counts as due, so a last check stamped in the future cannot block
    // checks. An elapsed time of 86399 is not due; 86400 is.
    const double elapsed = now.secondsSince(*lastCheckedAt);
    return elapsed < 0 || elapsed >= interval;
}

UpdateCheckOutcome outcome(const std::string& currentVersion, const UpdateManifest& manifest,
                           const std::optional<std::string>& systemVersion) {
    const auto current = AppVersion::parse(currentVersion);
    // A running version that cannot be parsed cannot be compared, so nothing is offered and the
    // manifest is not blamed.
    if (!current) {
        return UpdateCheckOutcome::upToDate();
    }
    const auto latest = AppVersion::parse(manifest.latestVersion);
    if (!latest || !WebAddress::isSecure(manifest.downloadURL)) {
        return UpdateCheckOutcome::manifestUnreadable();
    }
    if (!(*current < *latest)) {
        return UpdateCheckOutcome::upToDate();
    }
    // A missing or unreadable system version or minimum never withholds the update.
    if (systemVersion && manifest.minimumSystemVersion) {
        const auto system = AppVersion::parse(*systemVersion);
        const auto minimum = AppVersion::parse(*manifest.minimumSystemVersion);
        if (system && minimum && *system < *minimum) {
            return UpdateCheckOutcome::upToDate();
        }
    }
    return UpdateCheckOutcome::updateAvailable(manifest.latestVersion, manifest.downloadURL);
}

}  // namespace tollward::UpdateCheckPolicy

/*
 * Picks which update notice is shown and builds the texts that depend on a host, a version or the
 * running system.
 */
#include "TollwardUI/MenuBar/UpdateRowsModel.hpp"

#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward::UpdateRowsModel {

Shown shown(bool showsConsentPrompt, bool hasAvailableUpdate) noexcept {
    // A pending consent prompt wins even when an update is already known.
    if (showsConsentPrompt) {
        return Shown::consent;
    }
    return hasAvailableUpdate ? Shown::available : Shown::none;
}

std::string consentDetail(std::string_view host) {
    return "Once a day this app can ask " + std::string(host) +
           " whether a newer version exists. It sends only the version number and your " +
           std::string(OperatingSystem::name) +
           " version \u2014 no account, no usage data, no app names.";
}

// For a version "V", the title reads "Version V is available".
std::string availableTitle(std::string_view version) {
    return "Version " + std::string(version) + " is available";
}

}  // namespace tollward::UpdateRowsModel

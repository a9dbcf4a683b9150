/*
 * Builds the about page's texts: the web-site address, the support address, a version label and a
 * four-line diagnostics block. The functions are independent; the only state is the site address,
 * built once.
 */
#include "TollwardCore/Engine/AboutInfo.hpp"

#include "TollwardCore/Online/ServiceHosts.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward::AboutInfo {

namespace {

bool isMissing(const std::optional<std::string_view>& text) {
    return !text || text->empty();
}

}  // namespace

const std::string& website() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::string address = "https://" + std::string(ServiceHosts::website()) + "/";
    return address;
}

std::string_view contactEmail() noexcept {
    return TOLLWARD_CONTACT_EMAIL;
}

std::string displayVersion(const std::optional<std::string_view>& shortVersion,
                           const std::optional<std::string_view>& build) {
    // An empty short version counts as missing, so "" gives "dev" just as nullopt does.
    if (isMissing(shortVersion)) {
        return "dev";
    }
    // "1.4" with an empty or absent build gives "1.4"; with build "212" it gives "1.4 (212)".
    if (isMissing(build)) {
        return std::string(*shortVersion);
    }
    return std::string(*shortVersion) + " (" + std::string(*build) + ")";
}

std::string diagnostics(AppEdition edition, std::string_view version, std::string_view os,
                        bool isMetered, bool isRunning) {
    // Pro, "1.4 (212)", "14.5", running, unmetered gives "Tollward Pro 1.4 (212)", then the system
    // name and "14.5", then "Tollward: on", then "Network: not metered".
    std::string text(AppEditions::displayName(edition));
    text += ' ';
    text += version;
    text += '\n';
    text += OperatingSystem::name;
    text += ' ';
    text += os;
    text += "\nTollward: ";
    text += isRunning ? "on" : "off";
    text += "\nNetwork: ";
    text += isMetered ? "metered" : "not metered";
    return text;
}

}  // namespace tollward::AboutInfo

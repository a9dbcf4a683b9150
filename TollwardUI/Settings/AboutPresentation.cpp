/*
 * Builds the about page's texts as plain strings: the version label, which the override replaces
 * when set, the feedback mailto address with a percent-encoded subject, the copy button's two
 * titles and the diagnostics note.
 */
#include "TollwardUI/Settings/AboutPresentation.hpp"

#include <QByteArray>
#include <QUrl>

#include "TollwardCore/Engine/AboutInfo.hpp"
#include "TollwardCore/Foundation/BuildVersion.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward::AboutPresentation {

std::string versionLabel(const std::optional<std::string>& override, std::string_view shortVersion,
                         std::string_view build) {
    if (override) {
        return *override;
    }
    return AboutInfo::displayVersion(shortVersion, build);
}

std::string appVersion() {
    // Reads the override at each call, so a change to it shows wherever the label is next built.
    return versionLabel(versionOverride, BuildVersion::shortVersion, BuildVersion::buildNumber);
}

std::string feedbackAddress(std::string_view contactEmail, std::string_view version) {
    std::string subject = "Tollward feedback (";
    subject += version;
    subject += ')';
    // Everything but unreserved characters and the two brackets is encoded, so a blank, & or = in
    // the version cannot start another field; version 1.4 (212) gives the subject
    // Tollward%20feedback%20(1.4%20(212)).
    const QByteArray encoded = QUrl::toPercentEncoding(
        QByteArray(subject.data(), static_cast<qsizetype>(subject.size())), "()");
    std::string address = "mailto:";
    address += contactEmail;
    address += "?subject=";
    address += encoded.toStdString();
    return address;
}

std::string_view copyButtonTitle(bool copied) noexcept {
    return copied ? "Copied \u2713" : "Copy diagnostics";
}

std::string diagnosticsNote() {
    return "Paste it into your email \u2014 it only contains the app version, " +
           std::string(OperatingSystem::name) +
           " version and whether the tollward is on. No app names, no traffic data.";
}

}  // namespace tollward::AboutPresentation

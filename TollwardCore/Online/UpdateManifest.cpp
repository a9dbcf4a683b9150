/*
 * Converts a manifest to and from JSON. Keys are written in a fixed order, and read through an
 * object reader that records any failure.
 */
#include "TollwardCore/Online/UpdateManifest.hpp"

namespace tollward {

Json::Ordered UpdateManifest::toJson() const {
    Json::Ordered document = Json::Ordered::object();
    document["latestVersion"] = latestVersion;
    document["downloadURL"] = downloadURL;
    if (releaseNotesURL) {
        document["releaseNotesURL"] = *releaseNotesURL;
    }
    if (minimumSystemVersion) {
        document["minimumSystemVersion"] = *minimumSystemVersion;
    }
    return document;
}

std::optional<UpdateManifest> UpdateManifest::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    UpdateManifest manifest;
    // The empty fallbacks only fill the fields for now. A missing required key leaves reader.ok()
    // false, so the half-filled manifest is dropped below. Reading all four keys first lets one
    // ok() check cover every one of them.
    manifest.latestVersion = reader.requiredString("latestVersion").value_or("");
    manifest.downloadURL = reader.requiredString("downloadURL").value_or("");
    manifest.releaseNotesURL = reader.optionalString("releaseNotesURL");
    manifest.minimumSystemVersion = reader.optionalString("minimumSystemVersion");
    if (!reader.ok()) {
        return std::nullopt;
    }
    return manifest;
}

}  // namespace tollward

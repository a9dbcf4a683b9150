/*
 * Writes the paused-app list as a JSON array, nesting each app's resume shell under a "shell" key,
 * and reads it back all-or-nothing.
 */
#include "TollwardCore/Enforcement/SuspendedFile.hpp"

#include <utility>

namespace tollward::SuspendedFile {

namespace {

constexpr std::string_view shellKey = "shell";

// Only pid and start are saved, so a shell read back lists no pids.
std::optional<ResumeShell> shellFrom(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto pid = reader.requiredInt32("pid");
    auto start = reader.requiredString("start");
    if (!reader.ok()) {
        return std::nullopt;
    }
    return ResumeShell{*pid, std::move(*start), {}};
}

}  // namespace

Json::Ordered encode(const std::vector<SuspendedApp>& apps,
                     const std::map<std::string, ResumeShell>& shells) {
    Json::Ordered document = Json::Ordered::array();
    for (const SuspendedApp& entry : apps) {
        Json::Ordered object = entry.toJson();
        // Every entry of an app gets a copy of that app's one shell.
        if (const auto shell = shells.find(entry.app); shell != shells.end()) {
            Json::Ordered saved = Json::Ordered::object();
            saved["pid"] = shell->second.pid;
            saved["start"] = shell->second.start;
            object[std::string(shellKey)] = std::move(saved);
        }
        document.push_back(std::move(object));
    }
    return document;
}

std::optional<Contents> decode(std::string_view text) {
    const auto document = Json::parse(text);
    // Unparsable text or a document that is not an array rejects the file.
    if (!document || !document->is_array()) {
        return std::nullopt;
    }
    Contents contents;
    for (const auto& item : *document) {
        auto entry = SuspendedApp::fromJson(item);
        if (!entry) {
            return std::nullopt;
        }
        Json::ObjectReader reader(item);
        if (const Json::Value* saved = reader.optionalObject(shellKey)) {
            auto shell = shellFrom(*saved);
            if (!shell) {
                return std::nullopt;
            }
            // When several entries of one app carry shells, the last entry's shell wins.
            contents.shells.insert_or_assign(entry->app, std::move(*shell));
        }
        // Checked after the shell lookup so a problem the reader records for the "shell" field
        // also rejects the file.
        if (!reader.ok()) {
            return std::nullopt;
        }
        contents.apps.push_back(std::move(*entry));
    }
    return contents;
}

}  // namespace tollward::SuspendedFile

#include "TollwardCore/Enforcement/SuspendedApp.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace tollward {

SuspendedApp::SuspendedApp(std::string appLabel, std::vector<std::int32_t> pausedPids,
                           std::uint64_t breachBytes, Date pausedAt,
                           std::vector<std::string> identities)
    : app(std::move(appLabel)),
      pids(std::move(pausedPids)),
      starts(std::move(identities)),
      bytes(breachBytes),
      at(pausedAt) {}

std::string SuspendedApp::id() const {
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), at.unixTime(),
                                      std::chars_format::fixed);
    std::string seconds(buffer.data(), result.ptr);
    if (seconds.find_first_not_of("-0123456789") == std::string::npos) {
        seconds += ".0";
    }
    return app + "-" + seconds;
}

std::optional<std::string> SuspendedApp::start(std::int32_t pid) const {
    const auto found = std::find(pids.begin(), pids.end(), pid);
    if (found == pids.end()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(found - pids.begin());
    if (index >= starts.size()) {
        return std::nullopt;
    }
    return starts[index];
}

std::vector<std::int32_t> SuspendedApp::verifiedLivePIDs(Enforcer& enforcer) const {
    std::vector<std::int32_t> verified;
    for (const std::int32_t pid : pids) {
        if (!enforcer.isAlive(pid)) {
            continue;
        }
        const auto stored = start(pid);
        if (!stored || stored->empty() || enforcer.startTime(pid) == *stored) {
            verified.push_back(pid);
        }
    }
    return verified;
}

Json::Ordered SuspendedApp::toJson(const std::vector<SuspendedApp>& list) {
    Json::Ordered document = Json::Ordered::array();
    for (const auto& entry : list) {
        Json::Ordered object = Json::Ordered::object();
        object["app"] = entry.app;
        object["pids"] = entry.pids;
        object["starts"] = entry.starts;
        object["bytes"] = entry.bytes;
        object["at"] = Json::finite(entry.at.secondsSince2001());
        document.push_back(std::move(object));
    }
    return document;
}

std::optional<std::vector<SuspendedApp>> SuspendedApp::listFromJson(std::string_view text) {
    const auto document = Json::parse(text);
    if (!document || !document->is_array()) {
        return std::nullopt;
    }
    std::vector<SuspendedApp> list;
    for (const auto& item : *document) {
        Json::ObjectReader reader(item);
        auto app = reader.requiredString("app");
        std::vector<std::int32_t> pids;
        if (const Json::Value* values = reader.requiredArray("pids")) {
            for (const auto& value : *values) {
                const auto pid = Json::asInt32(value);
                if (!pid) {
                    return std::nullopt;
                }
                pids.push_back(*pid);
            }
        }
        std::vector<std::string> starts;
        if (const Json::Value* values = reader.optionalArray("starts")) {
            for (const auto& value : *values) {
                auto identity = Json::asString(value);
                if (!identity) {
                    return std::nullopt;
                }
                starts.push_back(std::move(*identity));
            }
        }
        const auto bytes = reader.requiredUInt64("bytes");
        const auto at = reader.requiredDouble("at");
        if (!reader.ok()) {
            return std::nullopt;
        }
        list.emplace_back(std::move(*app), std::move(pids), *bytes, Date(*at), std::move(starts));
    }
    return list;
}

}  // namespace tollward

/*
 * Converts the settings to and from the JSON of the settings file, and loads and saves that file
 * through `Persistence`. `encode` writes the list of profiles, the active id and the interface
 * memory, then repeats the active profile's plan fields under the single-plan keys. `decode` reads
 * the profiles form when "profiles" is a non-empty array; otherwise it builds one profile from the
 * single-plan keys. It then reads the scalar settings, app policies, mutes and preset record, and
 * finally adjusts policies and repairs profile references. A wrong type or unknown enumeration
 * value in a key the reader checks rejects the whole document; "appPolicies" is read separately
 * and never does.
 */
#include "TollwardCore/Storage/SettingsFile.hpp"

#include <algorithm>
#include <utility>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/DevToolPresets.hpp"

namespace tollward::SettingsFile {

namespace {

Json::Ordered rulesJson(const std::vector<TollwardRule>& rules) {
    Json::Ordered list = Json::Ordered::array();
    for (const auto& rule : rules) {
        list.push_back(rule.toJson());
    }
    return list;
}

// Ids that are not UUID text would make the next reading reject the whole file, so an active
// id of that kind is written as the profile it stands for, and such an interface memory (which
// can name no profile) is left out.
std::string writableActiveID(const TollwardSettings& settings) {
    return Uuid::isValid(settings.activeProfileID) ? Uuid::normalized(settings.activeProfileID)
                                                   : Uuid::normalized(settings.activeProfile().id);
}

Json::Ordered interfaceMemoryJson(const std::map<std::string, std::string>& memory) {
    Json::Ordered object = Json::Ordered::object();
    for (const auto& [interfaceName, profileID] : memory) {
        if (Uuid::isValid(profileID)) {
            object[interfaceName] = Uuid::normalized(profileID);
        }
    }
    return object;
}

// One rule that fails to decode discards the whole list, and with it the whole document.
std::optional<std::vector<TollwardRule>> readRules(const Json::Value& list) {
    std::vector<TollwardRule> rules;
    for (const auto& element : list) {
        auto rule = TollwardRule::fromJson(element);
        if (!rule) {
            return std::nullopt;
        }
        rules.push_back(std::move(*rule));
    }
    return rules;
}

// Absent for a value that is not a string, and for a string that is not UUID text.
std::optional<std::string> readUuid(const Json::Value& value) {
    const auto text = Json::asString(value);
    if (!text || !Uuid::isValid(*text)) {
        return std::nullopt;
    }
    return Uuid::normalized(*text);
}

// Reads an optional enumeration by raw value into `field`; false when present but unknown.
template <typename Enum, typename FromRaw>
bool readEnum(Json::ObjectReader& reader, std::string_view key, FromRaw fromRaw, Enum& field) {
    // For an absent key the field keeps its current value; returning `reader.ok()` lets a value of
    // the wrong type, or any earlier error, fail the read.
    const auto text = reader.optionalString(key);
    if (!text) {
        return reader.ok();
    }
    const std::optional<Enum> value = fromRaw(*text);
    if (!value) {
        return false;
    }
    field = *value;
    return true;
}

// Requires a non-empty `list`, since the active id defaults to the first profile; `decode` calls
// this only in that case.
bool readProfilesForm(Json::ObjectReader& reader, const Json::Value& list,
                      TollwardSettings& settings) {
    std::vector<PlanProfile> profiles;
    for (const auto& element : list) {
        auto profile = PlanProfile::fromJson(element);
        if (!profile) {
            return false;
        }
        profiles.push_back(std::move(*profile));
    }
    settings.profiles = std::move(profiles);

    settings.activeProfileID = settings.profiles.front().id;
    // A present active id must be UUID text or the file is rejected; an id that names no profile
    // is kept here and later replaced by `repairReferences`.
    if (const auto active = reader.optionalString("activeProfileID")) {
        if (!Uuid::isValid(*active)) {
            return false;
        }
        settings.activeProfileID = Uuid::normalized(*active);
    }

    // Cleared first so the defaults of a fresh settings value never mix with the file's memory; a
    // single value that is not UUID text rejects the file.
    settings.lastProfileByInterface.clear();
    if (const Json::Value* memory = reader.optionalObject("lastProfileByInterface")) {
        for (const auto& [interfaceName, value] : memory->items()) {
            auto profileID = readUuid(value);
            if (!profileID) {
                return false;
            }
            settings.lastProfileByInterface.emplace(interfaceName, std::move(*profileID));
        }
    }
    return reader.ok();
}

bool readSinglePlanForm(Json::ObjectReader& reader, TollwardSettings& settings) {
    // Missing keys fall back to 30 GB, day 1 and the developer profile, the same defaults
    // `PlanProfile::fromJson` uses.
    const double planGB = reader.optionalDouble("planGB").value_or(30.0);
    const std::int64_t cycleDay = reader.optionalInt64("billingCycleStartDay").value_or(1);
    UsageProfile usageProfile = UsageProfile::developer;
    if (!readEnum(reader, "profile", usageProfileFromRawValue, usageProfile)) {
        return false;
    }
    std::optional<std::vector<TollwardRule>> rules;
    // A present array, even an empty one, is passed on and used as it is; only a missing "rules"
    // key lets `makeDefault` derive rules.
    if (const Json::Value* list = reader.optionalArray("rules")) {
        rules = readRules(*list);
        if (!rules) {
            return false;
        }
    }
    if (!reader.ok()) {
        return false;
    }
    settings.profiles = {
        PlanProfile::makeDefault("My plan", planGB, cycleDay, usageProfile, std::move(rules))};
    settings.activeProfileID = settings.profiles.front().id;
    settings.lastProfileByInterface.clear();
    // Records that the profile list was built from the single-plan keys.
    settings.migratedFromLegacyPlan = true;
    return true;
}

template <typename T>
void assignIfPresent(T& field, const std::optional<T>& value) {
    if (value) {
        field = *value;
    }
}

bool readScalars(Json::ObjectReader& reader, TollwardSettings& settings) {
    assignIfPresent(settings.sampleInterval, reader.optionalDouble("sampleInterval"));
    assignIfPresent(settings.meteredOnly, reader.optionalBool("meteredOnly"));
    assignIfPresent(settings.notify, reader.optionalBool("notify"));
    assignIfPresent(settings.snoozeMinutes, reader.optionalDouble("snoozeMinutes"));
    assignIfPresent(settings.onboarded, reader.optionalBool("onboarded"));
    assignIfPresent(settings.tetherHintDismissed, reader.optionalBool("tetherHintDismissed"));
    if (const auto checked = reader.optionalDouble("updateLastCheckedAt")) {
        // The number is taken as seconds since 2001, the unit `encode` writes, so the date
        // survives a save and a load unchanged.
        settings.updateLastCheckedAt = Date(*checked);
    }
    // Names are appended to the list the settings already hold; a single element that is not a
    // string rejects the file.
    if (const Json::Value* names = reader.optionalArray("protectedExtra")) {
        for (const auto& element : *names) {
            auto name = Json::asString(element);
            if (!name) {
                return false;
            }
            settings.protectedExtra.push_back(std::move(*name));
        }
    }
    // Evaluated left to right and stopping at the first failure; "explainConsent" is decoded with
    // the same raw values as "updateCheckConsent".
    return reader.ok() &&
           readEnum(reader, "direction", countDirectionFromRawValue, settings.direction) &&
           readEnum(reader, "enforcementAction", enforcementActionFromRawValue,
                    settings.enforcementAction) &&
           readEnum(reader, "updateCheckConsent", updateCheckConsentFromRawValue,
                    settings.updateCheckConsent) &&
           readEnum(reader, "explainConsent", updateCheckConsentFromRawValue,
                    settings.explainConsent);
}

bool readMutes(Json::ObjectReader& reader, TollwardSettings& settings) {
    // Each value is seconds since 2001, as `encode` writes it; a value that is not a number
    // rejects the file.
    if (const Json::Value* mutes = reader.optionalObject("mutedAsksUntil")) {
        for (const auto& [app, value] : mutes->items()) {
            const auto until = Json::asDouble(value);
            if (!until) {
                return false;
            }
            settings.mutedAsksUntil.emplace(app, Date(*until));
        }
    }
    return reader.ok();
}

// Files from before the record existed count the presets as seeded only when every one of
// them is on always.
std::set<std::string> inferredPresetSeededApps(const AppPolicyTable& policies) {
    // All or nothing: the first preset whose policy is not always empties the result, so a partly
    // changed set counts as not seeded.
    std::set<std::string> seeded;
    for (const std::string_view name : DevToolPresets::names) {
        if (policies.policy(std::string(name)) != AppPolicy::always) {
            return {};
        }
        seeded.emplace(name);
    }
    return seeded;
}

bool readPresetSeededApps(Json::ObjectReader& reader, TollwardSettings& settings) {
    const Json::Value* names = reader.optionalArray("presetSeededApps");
    if (names == nullptr) {
        if (!reader.ok()) {
            return false;
        }
        // Relies on `appPolicies` already holding the file's policies, which is why `decode` reads
        // them before calling this.
        settings.presetSeededApps = inferredPresetSeededApps(settings.appPolicies);
        return true;
    }
    for (const auto& element : *names) {
        auto name = Json::asString(element);
        if (!name) {
            return false;
        }
        settings.presetSeededApps.insert(std::move(*name));
    }
    return true;
}

void protectExtraNames(TollwardSettings& settings) {
    for (const auto& name : settings.protectedExtra) {
        // Only names still on the global policy become never; a name that has an explicit policy
        // keeps it.
        if (settings.appPolicies.policy(name) == AppPolicy::global) {
            settings.appPolicies.set(AppPolicy::never, name);
        }
    }
}

bool namesProfile(const TollwardSettings& settings, const std::string& id) {
    return std::any_of(settings.profiles.begin(), settings.profiles.end(),
                       [&id](const PlanProfile& profile) { return profile.id == id; });
}

void repairReferences(TollwardSettings& settings) {
    if (settings.profiles.empty()) {
        // An empty list gets the first profile of a default-constructed settings value, so
        // `front()` below always has an element.
        settings.profiles.push_back(TollwardSettings().profiles.front());
    }
    if (!namesProfile(settings, settings.activeProfileID)) {
        settings.activeProfileID = settings.profiles.front().id;
    }
    // Interface memories that point to a profile no longer in the list are dropped, and the file
    // is not rejected for them.
    std::erase_if(settings.lastProfileByInterface,
                  [&settings](const auto& entry) { return !namesProfile(settings, entry.second); });
}

}  // namespace

Json::Ordered encode(const TollwardSettings& settings) {
    Json::Ordered document = Json::Ordered::object();

    Json::Ordered profiles = Json::Ordered::array();
    for (const auto& profile : settings.profiles) {
        profiles.push_back(profile.toJson());
    }
    document["profiles"] = std::move(profiles);
    document["activeProfileID"] = writableActiveID(settings);
    document["lastProfileByInterface"] = interfaceMemoryJson(settings.lastProfileByInterface);

    // The single-plan keys repeat the active profile, so the document still decodes to that plan
    // when "profiles" is absent or empty.
    const PlanProfile& active = settings.activeProfile();
    document["planGB"] = Json::finite(active.planGB);
    document["billingCycleStartDay"] = active.billingCycleStartDay;
    document["profile"] = rawValue(active.usageProfile);
    document["rules"] = rulesJson(active.rules);

    document["sampleInterval"] = Json::finite(settings.sampleInterval);
    document["direction"] = rawValue(settings.direction);
    document["meteredOnly"] = settings.meteredOnly;
    document["notify"] = settings.notify;
    document["enforcementAction"] = rawValue(settings.enforcementAction);
    document["snoozeMinutes"] = Json::finite(settings.snoozeMinutes);
    document["appPolicies"] = settings.appPolicies.toJson();
    document["protectedExtra"] = settings.protectedExtra;
    document["onboarded"] = settings.onboarded;
    document["tetherHintDismissed"] = settings.tetherHintDismissed;
    document["updateCheckConsent"] = rawValue(settings.updateCheckConsent);
    // Left out when unset, so decoding leaves the field at its default.
    if (settings.updateLastCheckedAt) {
        document["updateLastCheckedAt"] =
            Json::finite(settings.updateLastCheckedAt->secondsSince2001());
    }
    document["explainConsent"] = rawValue(settings.explainConsent);

    Json::Ordered mutes = Json::Ordered::object();
    for (const auto& [app, until] : settings.mutedAsksUntil) {
        mutes[app] = Json::finite(until.secondsSince2001());
    }
    document["mutedAsksUntil"] = std::move(mutes);
    document["presetSeededApps"] = settings.presetSeededApps;
    return document;
}

std::optional<TollwardSettings> decode(const Json::Value& document) {
    if (!document.is_object()) {
        return std::nullopt;
    }
    TollwardSettings settings;
    Json::ObjectReader reader(document);

    const Json::Value* profiles = reader.optionalArray("profiles");
    if (!reader.ok()) {
        return std::nullopt;
    }
    // An empty "profiles" array is treated like a missing one and falls back to the single-plan
    // keys.
    const bool formRead = profiles != nullptr && !profiles->empty()
                              ? readProfilesForm(reader, *profiles, settings)
                              : readSinglePlanForm(reader, settings);
    if (!formRead || !readScalars(reader, settings)) {
        return std::nullopt;
    }
    if (const auto found = document.find("appPolicies"); found != document.end()) {
        // Read straight from the document instead of through `reader`, and assigned without a
        // check, so this key never makes decoding fail.
        settings.appPolicies = AppPolicyTable::fromJson(*found);
    }
    if (!readMutes(reader, settings) || !readPresetSeededApps(reader, settings)) {
        return std::nullopt;
    }
    // Order matters here: the extra protected names are applied after the policies are loaded, and
    // references are repaired last, once the profiles and memory are final.
    protectExtraNames(settings);
    repairReferences(settings);
    return settings;
}

std::optional<TollwardSettings> parse(std::string_view text) {
    const auto document = Json::parse(text);
    // Text that does not parse as JSON gives no settings, just like a document that does not
    // decode.
    return document ? decode(*document) : std::nullopt;
}

std::optional<TollwardSettings> load(const std::filesystem::path& directory) {
    // `parse` is handed to `Persistence::load` as the function that decodes the file's text.
    return Persistence::load(Persistence::settingsFile, &parse, directory);
}

void save(const TollwardSettings& settings, const std::filesystem::path& directory) {
    // Always encodes the full document; the write itself is done by `Persistence::save`.
    Persistence::save(encode(settings), Persistence::settingsFile, directory);
}

}  // namespace tollward::SettingsFile

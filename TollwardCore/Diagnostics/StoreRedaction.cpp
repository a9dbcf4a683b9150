/*
 * Builds the two word sets that survive redaction and walks a parsed JSON value into a
 * RedactedJSON. redact dispatches on the value's type and descends into arrays and objects one
 * depth level at a time until maximumDepth. Object keys are kept when structural and otherwise
 * shaped, and string values go through redactValue. redactValue keeps allowed enumeration values,
 * UUIDs and timestamps verbatim and reduces every other string to its grapheme count and shape.
 * Both word sets are built once, on first use, and shared by every later call.
 */
#include "TollwardCore/Diagnostics/StoreRedaction.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Foundation/Graphemes.hpp"
#include "TollwardCore/Foundation/Iso8601.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/ActionLevel.hpp"
#include "TollwardCore/Storage/AppPolicy.hpp"
#include "TollwardCore/Storage/CountDirection.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Storage/EnforcementHistory.hpp"
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"
#include "TollwardCore/Storage/UsageProfile.hpp"

namespace tollward::StoreRedaction {
namespace {

// These keys are kept verbatim wherever they appear, at any depth. A key missing from this list is
// reduced to its length and shape even inside a system file, so a newly persisted key stays
// readable only once it is listed here.
constexpr std::array<std::string_view, 72> structuralKeyList{
    // settings.json
    "profiles", "activeProfileID", "lastProfileByInterface", "planGB", "billingCycleStartDay",
    "profile", "rules", "sampleInterval", "direction", "meteredOnly", "notify", "enforcementAction",
    "snoozeMinutes", "appPolicies", "protectedExtra", "onboarded", "tetherHintDismissed",
    "updateCheckConsent", "updateLastCheckedAt", "explainConsent", "mutedAsksUntil",
    "presetSeededApps",
    // plan profiles and rules
    "id", "name", "usageProfile", "budgetFile", "windowSeconds", "thresholdBytes", "level",
    "enabled",
    // budget files
    "days", "calibrationOffsetBytes", "calibratedAt", "calibratedDay", "interfaceBaseline",
    "unmeasuredGaps", "lastUnmeasuredGapAt", "day", "bytes", "interface", "totalBytes", "at",
    // liveness.json
    "totalTollwardedSeconds", "recentPeaks", "triggerCount", "lastTriggerAt", "app", "windowLabel",
    // enforcement-history.json
    "records", "lastNoticeAt", "action", "ruleLabel", "loopBreaker", "kind",
    // explanations.json
    "entries", "explanation", "fetchedAt", "whatItIs", "whyTraffic", "category", "vendor",
    "limitAdvice", "limitNote", "confidence", "source",
    // ledger.json and suspended.json, with its resume shells
    "buckets", "usage", "pids", "starts", "shell", "pid", "start"};

// Inserts the raw text of every case in `cases`, using the accessor the caller passes, because the
// enumerations expose their texts through different functions.
template <typename Enum, std::size_t N, typename RawValue>
void addRawValues(WordSet& words, const std::array<Enum, N>& cases, RawValue rawValue) {
    for (const Enum value : cases) {
        words.emplace(rawValue(value));
    }
}

// A calendar day "yyyy-mm-dd" in a loose form: ten characters of ASCII digits and "-" whose
// pieces between the dashes are exactly three, the first of four digits.
bool isCalendarDay(std::string_view text) {
    // Only digits and dashes, exactly ten bytes, are accepted before any splitting.
    if (text.size() != 10 || text.find_first_not_of("0123456789-") != std::string_view::npos) {
        return false;
    }
    std::array<std::size_t, 3> lengths{};
    std::size_t pieces = 0;
    std::size_t start = 0;
    // The loop runs through start == size so that the last piece, after the final dash, is
    // counted. Empty pieces between adjacent dashes are skipped rather than counted. "1234-56-78"
    // gives 4, 2, 2 and passes, while "12345-6-78" gives 5, 1, 2 and fails.
    while (start <= text.size()) {
        std::size_t end = text.find('-', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            // A fourth non-empty piece rejects the text at once, which also keeps the write inside
            // the three-slot array.
            if (pieces == lengths.size()) {
                return false;
            }
            lengths[pieces++] = end - start;
        }
        start = end + 1;
    }
    return pieces == 3 && lengths[0] == 4;
}

bool isTimestamp(std::string_view text) {
    // Any text that Iso8601::parse accepts counts as a timestamp, and so does a bare calendar day
    // through isCalendarDay.
    return Iso8601::parse(text).has_value() || isCalendarDay(text);
}

RedactedJSON numberText(const Json::Value& value) {
    // Unsigned values are tested before signed ones, so an integer beyond the int64 range keeps
    // its exact digits.
    if (value.is_number_unsigned()) {
        return {RedactedJSON::Number{std::to_string(value.get<std::uint64_t>())}};
    }
    if (value.is_number_integer()) {
        return {RedactedJSON::Number{std::to_string(value.get<std::int64_t>())}};
    }
    const double number = value.get<double>();
    // NaN and the infinities have no JSON number text, so they become an empty redacted string
    // instead.
    if (!std::isfinite(number)) {
        return {RedactedString{}};
    }
    std::array<char, 32> text{};
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double. 32 bytes hold any such form; for example, 0.1 becomes "0.1" and 1e300 becomes
    // "1e+300".
    const auto written = std::to_chars(text.data(), text.data() + text.size(), number);
    return {RedactedJSON::Number{std::string(text.data(), written.ptr)}};
}

}  // namespace

const WordSet& structuralKeys() {
    // The set is initialised once, on the first call, even when callers arrive concurrently.
    static const WordSet keys(structuralKeyList.begin(), structuralKeyList.end());
    return keys;
}

const WordSet& allowedValues() {
    // The lambda runs once. Each enumeration contributes every case in its all-cases array, so a
    // case added to one of those arrays is allowed without any change here.
    static const WordSet values = [] {
        WordSet words;
        // `free` forwards to the namespace-level rawValue overloads, picked by the argument's
        // enumeration type.
        const auto free = [](auto value) { return rawValue(value); };
        const auto explanation = [](auto value) { return AppExplanation::rawValue(value); };
        addRawValues(words, allAppPolicies, free);
        addRawValues(words, allUpdateCheckConsents, free);
        addRawValues(words, allUsageProfiles, free);
        addRawValues(words, allCountDirections, free);
        addRawValues(words, allEnforcementActions, free);
        addRawValues(words, allActionLevels, free);
        addRawValues(words, AppExplanation::allCategories, explanation);
        addRawValues(words, AppExplanation::allLimitAdvice, explanation);
        addRawValues(words, AppExplanation::allConfidences, explanation);
        addRawValues(words, AppExplanation::allSources, explanation);
        addRawValues(words, EnforcementHistory::allKinds,
                     [](auto kind) { return EnforcementHistory::rawValue(kind); });
        return words;
    }();
    return values;
}

RedactedJSON redact(const Json::Value& value, int depth) {
    // A value at depth 12 or deeper becomes TooDeep without being looked into. The root is 0 and
    // its children are 1, so a value eleven levels down is still examined, but its children are
    // not.
    if (depth >= maximumDepth) {
        return {RedactedJSON::TooDeep{}};
    }
    switch (value.type()) {
        case Json::Value::value_t::null:
            return {RedactedJSON::Null{}};
        case Json::Value::value_t::boolean:
            return {value.get<bool>()};
        case Json::Value::value_t::number_integer:
        case Json::Value::value_t::number_unsigned:
        case Json::Value::value_t::number_float:
            return numberText(value);
        case Json::Value::value_t::string:
            return redactValue(value.get_ref<const std::string&>());
        case Json::Value::value_t::array: {
            // count is set from the array's size and every item is redacted and kept, so here
            // count always equals items.size().
            RedactedJSON::Array array{.count = value.size(), .items = {}};
            array.items.reserve(value.size());
            for (const auto& item : value) {
                array.items.push_back(redact(item, depth + 1));
            }
            return {std::move(array)};
        }
        case Json::Value::value_t::object: {
            // The parser's objects iterate in ascending byte order of their keys.
            RedactedJSON::Object object;
            object.fields.reserve(value.size());
            // A key in structuralKeys is kept as written; any other key becomes its grapheme count
            // and shape. Fields are pushed in iteration order, which gives Object the sorted order
            // it expects.
            for (const auto& [key, item] : value.items()) {
                object.fields.push_back({structuralKeys().contains(key)
                                             ? RedactedKey::structural(key)
                                             : RedactedKey::mapped(shape(key)),
                                         redact(item, depth + 1)});
            }
            return {std::move(object)};
        }
        // Any other value type reduces to an empty redacted string.
        default:
            return {RedactedString{}};
    }
}

RedactedString shape(std::string_view text) {
    // Length is counted in user-perceived characters. The shape tests run in order and the first
    // match wins: UUID, then timestamp, then a leading "/" or "~/" for a path. For example,
    // "~/notes" gives 7 characters and the path shape.
    RedactedString result{.characterCount = Graphemes::count(text),
                          .shape = RedactedString::Shape::other};
    if (Uuid::isValid(text)) {
        result.shape = RedactedString::Shape::uuid;
    } else if (isTimestamp(text)) {
        result.shape = RedactedString::Shape::timestamp;
    } else if (text.starts_with("/") || text.starts_with("~/")) {
        result.shape = RedactedString::Shape::path;
    }
    return result;
}

RedactedJSON redactValue(std::string_view text) {
    // Enumeration values pass through untouched before any shape test runs.
    if (allowedValues().contains(text)) {
        return {RedactedJSON::Text{std::string(text)}};
    }
    const RedactedString redacted = shape(text);
    // UUIDs and timestamps come back as Text, so their full value survives. Only paths and other
    // strings become a RedactedString; for example, "/tmp/x" becomes {6, path}.
    if (redacted.shape == RedactedString::Shape::uuid ||
        redacted.shape == RedactedString::Shape::timestamp) {
        return {RedactedJSON::Text{std::string(text)}};
    }
    return {redacted};
}

}  // namespace tollward::StoreRedaction

/*
 * Converts the catalog entry's enumerations to and from their stored texts through constant lookup
 * tables, and writes and reads the entry as JSON. Each table is checked at compile time with
 * isCompleteRawValueTable against the struct's matching list of all enumerators. The strict
 * conversions return absent on unknown text. The decode functions add fallbacks on top of them,
 * and fromJson uses the decoders, so stored entries with unfamiliar texts still load.
 */
#include "TollwardCore/Catalog/AppExplanation.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {
namespace {

// These texts are the stored form, not the enumerator names: cloudSync is written as "cloud-sync"
// and vpnProxy as "vpn-proxy", so changing a text changes how existing data reads back.
constexpr RawValueTable<AppExplanation::Category, 13> categoryRaw{{
    {AppExplanation::Category::browser, "browser"},
    {AppExplanation::Category::messaging, "messaging"},
    {AppExplanation::Category::media, "media"},
    {AppExplanation::Category::cloudSync, "cloud-sync"},
    {AppExplanation::Category::updater, "updater"},
    {AppExplanation::Category::devTool, "dev-tool"},
    {AppExplanation::Category::system, "system"},
    {AppExplanation::Category::security, "security"},
    {AppExplanation::Category::vpnProxy, "vpn-proxy"},
    {AppExplanation::Category::game, "game"},
    {AppExplanation::Category::productivity, "productivity"},
    {AppExplanation::Category::ai, "ai"},
    {AppExplanation::Category::other, "other"},
}};
// The table's element count of 13 has to agree with allCategories for this assertion to hold.
static_assert(isCompleteRawValueTable(categoryRaw, AppExplanation::allCategories));

constexpr RawValueTable<AppExplanation::LimitAdvice, 3> limitAdviceRaw{{
    {AppExplanation::LimitAdvice::safe, "safe"},
    {AppExplanation::LimitAdvice::caution, "caution"},
    {AppExplanation::LimitAdvice::avoid, "avoid"},
}};
static_assert(isCompleteRawValueTable(limitAdviceRaw, AppExplanation::allLimitAdvice));

constexpr RawValueTable<AppExplanation::Confidence, 2> confidenceRaw{{
    {AppExplanation::Confidence::reviewed, "reviewed"},
    {AppExplanation::Confidence::generated, "generated"},
}};
static_assert(isCompleteRawValueTable(confidenceRaw, AppExplanation::allConfidences));

constexpr RawValueTable<AppExplanation::Source, 2> sourceRaw{{
    {AppExplanation::Source::pack, "pack"},
    {AppExplanation::Source::cloud, "cloud"},
}};
static_assert(isCompleteRawValueTable(sourceRaw, AppExplanation::allSources));

}  // namespace

std::string_view AppExplanation::rawValue(Category value) noexcept {
    return rawValueIn(categoryRaw, value);
}

std::string_view AppExplanation::rawValue(LimitAdvice value) noexcept {
    return rawValueIn(limitAdviceRaw, value);
}

std::string_view AppExplanation::rawValue(Confidence value) noexcept {
    return rawValueIn(confidenceRaw, value);
}

std::string_view AppExplanation::rawValue(Source value) noexcept {
    return rawValueIn(sourceRaw, value);
}

std::optional<AppExplanation::Category> AppExplanation::categoryFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(categoryRaw, raw);
}

std::optional<AppExplanation::LimitAdvice> AppExplanation::limitAdviceFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(limitAdviceRaw, raw);
}

std::optional<AppExplanation::Confidence> AppExplanation::confidenceFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(confidenceRaw, raw);
}

std::optional<AppExplanation::Source> AppExplanation::sourceFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(sourceRaw, raw);
}

// An unknown text becomes other rather than failing; for example "Browser" with a capital letter
// is not "browser".
AppExplanation::Category AppExplanation::decodeCategory(std::string_view text) noexcept {
    return categoryFromRawValue(text).value_or(Category::other);
}

// Unknown advice falls back to caution, which is also the field's default, so it is never read as
// safe by accident.
AppExplanation::LimitAdvice AppExplanation::decodeLimitAdvice(std::string_view text) noexcept {
    return limitAdviceFromRawValue(text).value_or(LimitAdvice::caution);
}

// Unknown confidence reads as generated, never as reviewed.
AppExplanation::Confidence AppExplanation::decodeConfidence(std::string_view text) noexcept {
    return confidenceFromRawValue(text).value_or(Confidence::generated);
}

// Unlike the other decoders, this one does not use the table's reverse lookup. Only the exact text
// "pack" gives pack; every other text, including "" or "Pack", gives cloud.
AppExplanation::Source AppExplanation::decodeSource(std::string_view text) noexcept {
    return text == rawValue(Source::pack) ? Source::pack : Source::cloud;
}

std::string_view AppExplanation::label(LimitAdvice advice) noexcept {
    switch (advice) {
        case LimitAdvice::safe:
            return "Safe to limit";
        case LimitAdvice::caution:
            return "Limiting pauses sync or notifications";
        case LimitAdvice::avoid:
            return "Avoid limiting";
    }
    // Reached only for a value outside the enumeration, and yields an empty label.
    return {};
}

// Keys are set in this sequence. The vendor and note are left out when absent rather than written
// as null, so fromJson reads them back as absent.
Json::Ordered AppExplanation::toJson() const {
    Json::Ordered document = Json::Ordered::object();
    document["whatItIs"] = whatItIs;
    document["whyTraffic"] = whyTraffic;
    document["category"] = rawValue(category);
    if (vendor) {
        document["vendor"] = *vendor;
    }
    document["limitAdvice"] = rawValue(limitAdvice);
    if (limitNote) {
        document["limitNote"] = *limitNote;
    }
    document["confidence"] = rawValue(confidence);
    document["source"] = rawValue(source);
    return document;
}

// Every key is read through one ObjectReader. A missing key keeps the field's default: empty text,
// other, caution, generated, pack. A present enumeration text goes through the lenient decoders.
std::optional<AppExplanation> AppExplanation::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    AppExplanation entry;
    entry.whatItIs = reader.optionalString("whatItIs").value_or("");
    entry.whyTraffic = reader.optionalString("whyTraffic").value_or("");
    // The decoder runs only on a text that is present, so a missing category keeps other without
    // going through decodeCategory.
    if (const auto text = reader.optionalString("category")) {
        entry.category = decodeCategory(*text);
    }
    entry.vendor = reader.optionalString("vendor");
    if (const auto text = reader.optionalString("limitAdvice")) {
        entry.limitAdvice = decodeLimitAdvice(*text);
    }
    entry.limitNote = reader.optionalString("limitNote");
    if (const auto text = reader.optionalString("confidence")) {
        entry.confidence = decodeConfidence(*text);
    }
    // A missing source keeps pack, while any present text other than "pack" makes the entry cloud.
    if (const auto text = reader.optionalString("source")) {
        entry.source = decodeSource(*text);
    }
    // The reader's state is checked once, after all reads. A wrongly typed key anywhere rejects
    // the whole entry even though later fields were still filled.
    if (!reader.ok()) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace tollward

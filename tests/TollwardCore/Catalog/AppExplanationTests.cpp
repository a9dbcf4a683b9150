/*
 * Checks the explanation record's conversions: each enumeration's raw text in both directions and
 * the advice labels, the defaults and lenient fallbacks fromJson applies to missing, null or
 * unknown values, rejection of the whole entry when a field has the wrong JSON type, and how
 * toJson treats absent versus empty optional texts. The helpers decoded and fullEntry feed parsed
 * JSON text and a fully populated entry into these tests.
 */
#include "TollwardCore/Catalog/AppExplanation.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Category = AppExplanation::Category;
using LimitAdvice = AppExplanation::LimitAdvice;
using Confidence = AppExplanation::Confidence;
using Source = AppExplanation::Source;

// Dereferences the parse result directly, so it is only given well-formed JSON text.
std::optional<AppExplanation> decoded(const char* text) {
    return AppExplanation::fromJson(*Json::parse(text));
}

// Every field is set, and the texts hold a quoted substring and non-ASCII dashes that encoding
// must escape or carry through as UTF-8.
AppExplanation fullEntry() {
    return AppExplanation{
        .whatItIs = "Zoom video conferencing — \"zoom.us\".",
        .whyTraffic = "Meetings stream continuously — roughly 500 MB–1 GB per hour with video.",
        .category = Category::vpnProxy,
        .vendor = "Zoom",
        .limitAdvice = LimitAdvice::avoid,
        .limitNote = "Only heavy during meetings.",
        .confidence = Confidence::reviewed,
        .source = Source::cloud,
    };
}

TEST(AppExplanationTests, EveryRawValueConvertsBothWaysAndOnlyExactly) {
    for (const auto category : AppExplanation::allCategories) {
        const auto raw = AppExplanation::rawValue(category);
        EXPECT_EQ(AppExplanation::categoryFromRawValue(raw), category) << raw;
    }
    for (const auto advice : AppExplanation::allLimitAdvice) {
        EXPECT_EQ(AppExplanation::limitAdviceFromRawValue(AppExplanation::rawValue(advice)),
                  advice);
    }
    for (const auto confidence : AppExplanation::allConfidences) {
        EXPECT_EQ(AppExplanation::confidenceFromRawValue(AppExplanation::rawValue(confidence)),
                  confidence);
    }
    for (const auto source : AppExplanation::allSources) {
        EXPECT_EQ(AppExplanation::sourceFromRawValue(AppExplanation::rawValue(source)), source);
    }
    EXPECT_EQ(AppExplanation::rawValue(Category::cloudSync), "cloud-sync");
    EXPECT_EQ(AppExplanation::rawValue(Category::devTool), "dev-tool");
    EXPECT_EQ(AppExplanation::rawValue(Category::vpnProxy), "vpn-proxy");
    // Lookup is exact: the camelCase enumerator spelling and a capitalized form are both refused,
    // and so is the empty text.
    EXPECT_FALSE(AppExplanation::categoryFromRawValue("cloudSync").has_value());
    EXPECT_FALSE(AppExplanation::categoryFromRawValue("Browser").has_value());
    EXPECT_FALSE(AppExplanation::sourceFromRawValue("").has_value());
}

TEST(AppExplanationTests, AdviceLabels) {
    EXPECT_EQ(AppExplanation::label(LimitAdvice::safe), "Safe to limit");
    EXPECT_EQ(AppExplanation::label(LimitAdvice::caution), "Limiting pauses sync or notifications");
    EXPECT_EQ(AppExplanation::label(LimitAdvice::avoid), "Avoid limiting");
}

TEST(AppExplanationTests, EmptyObjectTakesEveryDefault) {
    const auto entry = decoded("{}");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->whatItIs, "");
    EXPECT_EQ(entry->whyTraffic, "");
    EXPECT_EQ(entry->category, Category::other);
    EXPECT_FALSE(entry->vendor.has_value());
    EXPECT_EQ(entry->limitAdvice, LimitAdvice::caution);
    EXPECT_FALSE(entry->limitNote.has_value());
    EXPECT_EQ(entry->confidence, Confidence::generated);
    EXPECT_EQ(entry->source, Source::pack);
    // A null counts as absent and an unknown key is ignored whatever its value, so this object
    // decodes to the same defaults as the empty one.
    EXPECT_EQ(decoded(R"({"whatItIs":null,"category":null,"vendor":null,"source":null,"x":[1]})"),
              entry);
}

TEST(AppExplanationTests, EnumerationTextsFallBackLeniently) {
    struct Case {
        const char* json;
        Category category;
        LimitAdvice advice;
        Confidence confidence;
        Source source;
    };
    // Texts match case-sensitively, and an unmatched text falls back to its field's default.
    // source is the exception: absent gives pack, while an unmatched present text such as "PACK",
    // "Cloud" or the empty string gives cloud.
    const Case cases[] = {
        {R"({"category":"Browser"})", Category::other, LimitAdvice::caution, Confidence::generated,
         Source::pack},
        {R"({"category":"vpn-proxy","limitAdvice":"safe","confidence":"reviewed","source":"pack"})",
         Category::vpnProxy, LimitAdvice::safe, Confidence::reviewed, Source::pack},
        {R"({"limitAdvice":"avoid","confidence":"Reviewed","source":"PACK"})", Category::other,
         LimitAdvice::avoid, Confidence::generated, Source::cloud},
        {R"({"limitAdvice":"never","source":"Cloud"})", Category::other, LimitAdvice::caution,
         Confidence::generated, Source::cloud},
        {R"({"limitAdvice":"Safe","source":""})", Category::other, LimitAdvice::caution,
         Confidence::generated, Source::cloud},
    };
    for (const auto& c : cases) {
        const auto entry = decoded(c.json);
        ASSERT_TRUE(entry.has_value()) << c.json;
        EXPECT_EQ(entry->category, c.category) << c.json;
        EXPECT_EQ(entry->limitAdvice, c.advice) << c.json;
        EXPECT_EQ(entry->confidence, c.confidence) << c.json;
        EXPECT_EQ(entry->source, c.source) << c.json;
    }
}

TEST(AppExplanationTests, WrongJsonTypesRejectTheWholeEntry) {
    // A top level that is not an object, or a known field holding a number, boolean, array or
    // object, makes fromJson return nothing rather than a partly filled entry.
    const char* rejected[] = {
        R"([{"whatItIs":"x"}])",  R"("text")",
        R"({"whatItIs":1})",      R"({"category":2})",
        R"({"vendor":false})",    R"({"limitNote":{}})",
        R"({"source":["pack"]})", R"({"whyTraffic":[]})",
        R"({"confidence":true})", R"({"limitAdvice":0.5})",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(decoded(text).has_value()) << text;
    }
}

TEST(AppExplanationTests, AbsentTextsAreLeftOutAndEmptyOnesKept) {
    AppExplanation entry = fullEntry();
    // vendor becomes absent while limitNote becomes present but empty; toJson leaves the first key
    // out and writes the second as an empty string.
    entry.vendor.reset();
    entry.limitNote = "";
    const auto document = entry.toJson();
    EXPECT_FALSE(document.contains("vendor"));
    EXPECT_EQ(document.at("limitNote"), "");

    // The document is dumped and parsed again, so the check covers the text form and not only the
    // in-memory object.
    const auto back = AppExplanation::fromJson(Json::parse(Json::dump(document)).value());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, entry);
    EXPECT_EQ(back->limitNote, std::optional<std::string>(""));

    AppExplanation absentNote = entry;
    absentNote.limitNote.reset();
    // An absent note and an empty note compare unequal, which shows that the round trip above
    // really kept the difference.
    EXPECT_NE(absentNote, entry);
}

TEST(AppExplanationTests, EncodingThenDecodingGivesAnEqualEntry) {
    const auto entry = fullEntry();
    const std::string text = Json::dump(entry.toJson());
    // With every optional field set, the encoded text contains no null anywhere.
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(AppExplanation::fromJson(*Json::parse(text)), entry);

    // Each entry keeps its defaults except category, so every category's raw text must survive
    // encoding and decoding.
    for (const auto category : AppExplanation::allCategories) {
        AppExplanation each;
        each.category = category;
        EXPECT_EQ(AppExplanation::fromJson(*Json::parse(Json::dump(each.toJson()))), each);
    }
}

}  // namespace
}  // namespace tollward

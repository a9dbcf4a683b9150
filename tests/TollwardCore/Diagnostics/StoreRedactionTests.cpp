/*
 * Checks StoreRedaction::redact by parsing JSON text, redacting it from depth 0 and rendering the
 * result with the picture overloads into a short string that is compared with an expected one. The
 * tree overload dispatches through a std::visit visitor that recurses back into picture for keys
 * and values, so object fields, array items and redacted strings all share one notation.
 * redacted() maps input that does not parse to "not JSON", and nested() with nestedPicture() build
 * deep documents and their expected pictures for the depth cases. The remaining tests call redact
 * directly on values no parsed file yields and on a 500-element list, and pin the allowed-word and
 * structural-key sets.
 */
#include "TollwardCore/Diagnostics/StoreRedaction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

// A compact picture of a redacted tree: structural keys and kept texts as they are, a redacted
// string as <length shape>, numbers after "#", arrays with their count, "…" for too deep.
std::string picture(const RedactedJSON& json);

// Only the character count and the shape's raw name appear, never the text: "/Users/ann/file" has
// 15 characters and shape path, so it shows as <15 path>.
std::string picture(const RedactedString& redacted) {
    return std::string("<") + std::to_string(redacted.characterCount) + " " +
           std::string(RedactedString::rawValue(redacted.shape)) + ">";
}

// A structural key prints as its own text; any other key is held as a RedactedString and prints as
// its count and shape.
std::string picture(const RedactedKey& key) {
    if (const auto* structural = std::get_if<RedactedKey::Structural>(&key.value)) {
        return structural->key;
    }
    return picture(std::get<RedactedString>(key.value));
}

std::string picture(const RedactedJSON& json) {
    struct Visitor {
        std::string operator()(const RedactedJSON::Object& object) const {
            std::string text = "{";
            for (const auto& field : object.fields) {
                // The separator is added only once text has grown past the opening brace, so the
                // first field gets none: {a: #1, b: #2}.
                text += (text.size() > 1 ? ", " : "") + picture(field.key) + ": " +
                        picture(field.value);
            }
            return text + "}";
        }
        std::string operator()(const RedactedJSON::Array& array) const {
            // The recorded count comes before the items, so a test can tell the original length
            // from how many items were kept; an empty array prints [0:].
            std::string text = std::string("[") + std::to_string(array.count) + ":";
            for (const auto& item : array.items) {
                text += ' ';
                text += picture(item);
            }
            return text + "]";
        }
        std::string operator()(const RedactedJSON::Number& number) const {
            // The stored text is printed as is, so the expected pictures show the redactor's own
            // number formatting, such as #1e+300 for an input of 1e300.
            return std::string("#") + number.text;
        }
        std::string operator()(bool value) const { return value ? "true" : "false"; }
        std::string operator()(const RedactedJSON::Text& text) const {
            return std::string("\"") + text.value + "\"";
        }
        std::string operator()(const RedactedString& redacted) const { return picture(redacted); }
        std::string operator()(const RedactedJSON::Null&) const { return "null"; }
        std::string operator()(const RedactedJSON::TooDeep&) const { return "…"; }
    };
    return std::visit(Visitor{}, json.value);
}

std::string redacted(const std::string& document) {
    const auto parsed = Json::parse(document);
    // Every case redacts from depth 0, which the depth cases below count from.
    return parsed ? picture(StoreRedaction::redact(*parsed, 0)) : "not JSON";
}

// `innermost` inside `levels` lists of one element, as JSON and as its picture.
std::string nested(int levels, const std::string& innermost) {
    // Each pass wraps the text once, so nested(2, "7") gives [[7]].
    std::string text = innermost;
    for (int i = 0; i < levels; ++i) {
        text = std::string("[") + text + "]";
    }
    return text;
}

// Mirrors nested() in picture form, each level an array of count 1: nestedPicture(2, "…") gives
// [1: [1: …]].
std::string nestedPicture(int levels, const std::string& innermost) {
    std::string text = innermost;
    for (int i = 0; i < levels; ++i) {
        text = std::string("[1: ") + text + "]";
    }
    return text;
}

// Keys come out sorted, structural keys and allowed words are kept, numbers are kept, and every
// other string becomes a count and a shape. The last three cases pin the depth limit with the root
// at depth 0: inside 11 arrays the object at depth 11 still shows, but its value at depth 12 is …;
// a number inside 12 arrays is …; and with 13 arrays the one at depth 12 is already ….
TEST(StoreRedactionTests, KeepsShapeAndOwnWordsAndHidesEverythingElse) {
    const struct {
        std::string document;
        std::string redacted;
    } cases[] = {
        {R"({"meteredOnly": true, "enforcementAction": "suspend"})",
         R"({enforcementAction: "suspend", meteredOnly: true})"},
        {R"({"buckets": [{"at": 736000000, "usage": {"Safari": 1200}}]})",
         R"({buckets: [1: {at: #736000000, usage: {<6 other>: #1200}}]})"},
        // Sorted byte by byte: capitals first; keys differing in case stay apart.
        {R"({"b": 1, "B": 2, "a": 3, "A": null})",
         "{<1 other>: null, <1 other>: #2, "
         "<1 other>: #3, <1 other>: #1}"},
        {R"({"name": "/Users/ann/file"})", "{name: <15 path>}"},
        {R"(["~/Library", "~ann", "/", "café ☕"])", "[4: <9 path> <4 other> <1 path> <6 other>]"},
        {R"({"activeProfileID": "0d6b2c3e-8f1a-4b5c-9d7e-1f2a3b4c5d6e"})",
         R"({activeProfileID: "0d6b2c3e-8f1a-4b5c-9d7e-1f2a3b4c5d6e"})"},
        {R"(["2024-05-01", "2024-05-01T09:30:00Z", "2024-05-01T11:30:00+02:00"])",
         R"([3: "2024-05-01" "2024-05-01T09:30:00Z" "2024-05-01T11:30:00+02:00"])"},
        {R"(["2024-5-01", "20245-05-1", "2024-05-01T09:30:00Z Safari", "2024-05-01T09:30"])",
         "[4: <9 other> <10 other> <27 other> <16 other>]"},
        // Digits to Unicode but not to a date: fullwidth ones and ideographs.
        {R"(["２０２４-０５-０１", "二〇二四-〇五-〇一"])", "[2: <10 other> <10 other>]"},
        // An app name inside a list is no less an app name; so is one shaped like a word of ours.
        {R"({"protectedExtra": ["Safari", "Never", "never"]})",
         R"({protectedExtra: [3: <6 other> <5 other> "never"]})"},
        {R"({"pids": {"zoom.us": [412, 413]}, "bytes": 18446744073709551615})",
         "{bytes: #18446744073709551615, pids: {<7 other>: [2: #412 #413]}}"},
        // Byte counts written as text are text: redacted, not kept as numbers.
        {R"({"usage": {"Mail": "1200"}})", "{usage: {<4 other>: <4 other>}}"},
        {R"([-7, 0.5, 1e300, 1e-400, -0.0])", "[5: #-7 #0.5 #1e+300 #0 #-0]"},
        {"1e400", "not JSON"},
        {"{}", "{}"},
        {"[]", "[0:]"},
        {nested(11, R"({"k": 1})"), nestedPicture(11, "{<1 other>: …}")},
        {nested(12, "7"), nestedPicture(12, "…")},
        {nested(13, "[]"), nestedPicture(12, "…")},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the trace names the document that failed.
        SCOPED_TRACE(c.document);
        EXPECT_EQ(redacted(c.document), c.redacted);
    }
}

// Infinity, NaN and binary never come from parsing a file, and each is expected to become an empty
// redacted string of shape other rather than a number.
TEST(StoreRedactionTests, ValuesThatCannotComeFromAFileAreHidden) {
    EXPECT_EQ(picture(StoreRedaction::redact(std::numeric_limits<double>::infinity(), 0)),
              "<0 other>");
    EXPECT_EQ(picture(StoreRedaction::redact(std::nan(""), 0)), "<0 other>");
    EXPECT_EQ(picture(StoreRedaction::redact(Json::Value::binary({1, 2}), 0)), "<0 other>");
}

// The array must keep all 500 items and not only a prefix; the last, "app 499", has 7 characters,
// hence <7 other>.
TEST(StoreRedactionTests, EveryElementOfALongListIsRedacted) {
    Json::Value list = Json::Value::array();
    for (int i = 0; i < 500; ++i) {
        list.push_back("app " + std::to_string(i));
    }
    const auto result = StoreRedaction::redact(list, 0);
    const auto& array = std::get<RedactedJSON::Array>(result.value);
    EXPECT_EQ(array.count, 500u);
    ASSERT_EQ(array.items.size(), 500u);
    EXPECT_EQ(picture(array.items[499]), "<7 other>");
}

// Any added or dropped allowed word, or any change to the number of structural keys, makes this
// test fail.
TEST(StoreRedactionTests, KeepsExactlyTheRawValuesOfThePersistedEnumerations) {
    const StoreRedaction::WordSet expected{
        "never",     "global",   "always",       "unasked",  "granted",  "denied",   "light",
        "developer", "heavy",    "both",         "incoming", "outgoing", "warn",     "suspend",
        "terminate", "kill",     "highlight",    "notify",   "ask",      "enforce",  "browser",
        "messaging", "media",    "cloud-sync",   "updater",  "dev-tool", "system",   "security",
        "vpn-proxy", "game",     "productivity", "ai",       "other",    "safe",     "caution",
        "avoid",     "reviewed", "generated",    "pack",     "cloud",    "enforced", "asked"};
    EXPECT_EQ(StoreRedaction::allowedValues(), expected);
    EXPECT_EQ(StoreRedaction::structuralKeys().size(), 72u);
    EXPECT_TRUE(StoreRedaction::structuralKeys().contains("totalTollwardedSeconds"));
    // The resume shell saved with each paused app, and the date and day of a budget's
    // calibration.
    for (const char* key : {"shell", "pid", "start", "calibratedAt", "calibratedDay"}) {
        EXPECT_TRUE(StoreRedaction::structuralKeys().contains(key)) << key;
    }
}

}  // namespace
}  // namespace tollward

/*
 * Tests Json reading and writing. Json::parse returns an optional instead of throwing, and
 * parseObject also demands an object at the top. The as* accessors give a value only when the
 * parsed item fits the asked type exactly. ObjectReader reads named fields and records any failure
 * in ok(). Json::dump writes keys in insertion order, with finite numbers and invalid UTF-8
 * replaced.
 */
#include "TollwardCore/Foundation/Json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tollward {
namespace {

// Dereferences without checking, so it is used only on text the test knows will parse.
Json::Value parsed(const char* text) {
    return *Json::parse(text);
}

TEST(JsonTests, ParsingNeverThrowsAndChecksTheTopLevel) {
    EXPECT_FALSE(Json::parse("{").has_value());
    EXPECT_FALSE(Json::parse("").has_value());
    EXPECT_TRUE(Json::parse("[1]").has_value());
    EXPECT_FALSE(Json::parseObject("[1]").has_value());
    EXPECT_TRUE(Json::parseObject(R"({"a":1})").has_value());
}

// A number counts as whole by its value, so 5.0 and 1e3 are accepted. 18446744073709551616 is one
// past the maximum, and it is rejected along with negatives, fractions, booleans and quoted
// digits.
TEST(JsonTests, UnsignedFieldsTakeOnlyWholeNonNegativeNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {"5.0", 5},
        {"1e3", 1000},
        {"5.5", std::nullopt},
        {"true", std::nullopt},
        {"\"5\"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json::asUInt64(parsed(c.text)), c.expected) << c.text;
    }
}

// The bounds are inclusive: INT32_MIN and INT32_MAX both read back. One past the top of each type
// fails, as does a fraction.
TEST(JsonTests, SignedFieldsAreRangeChecked) {
    EXPECT_EQ(Json::asInt32(parsed("-2147483648")), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Json::asInt32(parsed("2147483647")), std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(Json::asInt32(parsed("2147483648")).has_value());
    EXPECT_FALSE(Json::asInt64(parsed("9223372036854775808")).has_value());
    EXPECT_FALSE(Json::asUInt32(parsed("4294967296")).has_value());
    EXPECT_FALSE(Json::asInt32(parsed("1.5")).has_value());
}

// asDouble takes the integer literal 7 as 7.0, but asBool and asString refuse values of any other
// JSON type.
TEST(JsonTests, BoolsAndStringsAreNotCoerced) {
    EXPECT_FALSE(Json::asBool(parsed("1")).has_value());
    EXPECT_FALSE(Json::asBool(parsed("\"true\"")).has_value());
    EXPECT_EQ(Json::asBool(parsed("false")), false);
    EXPECT_FALSE(Json::asString(parsed("1")).has_value());
    EXPECT_EQ(Json::asDouble(parsed("7")), 7.0);
}

// Each block starts a new reader on the same record, so ok() reflects only that block's reads.
// Optional reads of null or absent fields return empty and keep ok(). A null required field, or a
// present field of the wrong type, fails it.
TEST(JsonTests, ReaderTreatsNullAsMissingAndFailsOnWrongTypes) {
    const auto record = parsed(R"({"name":"x","count":null,"flag":"yes","list":[1]})");
    {
        Json::ObjectReader reader(record);
        EXPECT_EQ(reader.requiredString("name"), "x");
        EXPECT_FALSE(reader.optionalUInt64("count").has_value());
        EXPECT_FALSE(reader.optionalBool("absent").has_value());
        EXPECT_NE(reader.optionalArray("list"), nullptr);
        EXPECT_TRUE(reader.ok());
    }
    {
        Json::ObjectReader reader(record);
        EXPECT_FALSE(reader.requiredUInt64("count").has_value());
        EXPECT_FALSE(reader.ok()) << "a null required field rejects the record";
    }
    {
        Json::ObjectReader reader(record);
        EXPECT_FALSE(reader.optionalBool("flag").has_value());
        EXPECT_FALSE(reader.ok()) << "a present field of the wrong type rejects the record";
    }
    {
        Json::ObjectReader reader(record);
        // Asking for an object where the field holds an array returns nullptr and fails the
        // record.
        EXPECT_EQ(reader.optionalObject("list"), nullptr);
        EXPECT_FALSE(reader.ok());
    }
    // A reader over a non-object is already not ok before any field is read.
    Json::ObjectReader notAnObject(parsed("[]"));
    EXPECT_FALSE(notAnObject.ok());
}

// finite maps NaN to 0 and ±infinity to ±DBL_MAX. The dump shows "z" before "a" as inserted, and
// the zero written as 0.0.
TEST(JsonTests, WrittenNumbersAreAlwaysFinite) {
    EXPECT_EQ(Json::finite(std::nan("")), 0.0);
    EXPECT_EQ(Json::finite(HUGE_VAL), std::numeric_limits<double>::max());
    EXPECT_EQ(Json::finite(-HUGE_VAL), -std::numeric_limits<double>::max());
    Json::Ordered document;
    document["z"] = Json::finite(std::nan(""));
    document["a"] = 1;
    EXPECT_EQ(Json::dump(document), R"({"z":0.0,"a":1})");
}

TEST(JsonTests, InvalidUtf8IsReplacedWhenWriting) {
    Json::Ordered document;
    document["name"] = std::string("a\xff");
    EXPECT_EQ(Json::dump(document), "{\"name\":\"a\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace tollward

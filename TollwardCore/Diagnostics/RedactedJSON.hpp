#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "TollwardCore/Diagnostics/RedactedString.hpp"

namespace tollward {

// A key of a redacted object: one of the system's own kept as it is, or any other replaced by
// its length and shape.
struct RedactedKey {
    struct Structural {
        std::string key;
        bool operator==(const Structural&) const = default;
    };
    std::variant<Structural, RedactedString> value;

    [[nodiscard]] static RedactedKey structural(std::string key) {
        return {Structural{std::move(key)}};
    }
    [[nodiscard]] static RedactedKey mapped(RedactedString key) { return {key}; }

    bool operator==(const RedactedKey&) const = default;
};

struct RedactedField;

// A JSON document with its structure, numbers, booleans and the system's own words kept and
// every other string replaced by a `RedactedString`.
struct RedactedJSON {
    // Fields sorted by key.
    struct Object {
        std::vector<RedactedField> fields;
        bool operator==(const Object&) const;
    };
    struct Array {
        std::size_t count = 0;
        std::vector<RedactedJSON> items;
        bool operator==(const Array&) const = default;
    };
    // A number as text that reads back as the same number.
    struct Number {
        std::string text;
        bool operator==(const Number&) const = default;
    };
    // A string kept verbatim.
    struct Text {
        std::string value;
        bool operator==(const Text&) const = default;
    };
    struct Null {
        bool operator==(const Null&) const = default;
    };
    // Nested too deep to be examined.
    struct TooDeep {
        bool operator==(const TooDeep&) const = default;
    };

    std::variant<Object, Array, Number, bool, Text, RedactedString, Null, TooDeep> value;

    bool operator==(const RedactedJSON&) const = default;
};

struct RedactedField {
    RedactedKey key;
    RedactedJSON value;

    bool operator==(const RedactedField&) const = default;
};

inline bool RedactedJSON::Object::operator==(const Object& other) const {
    return fields == other.fields;
}

}  // namespace tollward

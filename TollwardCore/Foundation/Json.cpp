/*
 * Wraps nlohmann::json so that outside input is read without exceptions and documents can be
 * written out. parse and parseObject turn bad text into absent, the as* functions each accept only
 * one JSON kind and range-check integers, and ObjectReader applies them field by field. The reader
 * keeps one sticky ok_ flag that any missing required field or wrong-typed field clears, so a
 * caller reads every field and then checks ok() once. finite and dump prepare values and documents
 * for writing.
 */
#include "TollwardCore/Foundation/Json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tollward::Json {

std::optional<Value> parse(std::string_view text) {
    // With exceptions off, nlohmann returns a discarded value instead of throwing on bad text, and
    // that is the only failure checked here.
    Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Value> parseObject(std::string_view text) {
    auto value = parse(text);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> asBool(const Value& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<std::string> asString(const Value& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get<std::string>();
}

std::optional<double> asDouble(const Value& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

std::optional<std::uint64_t> asUInt64(const Value& value) {
    // nlohmann stores non-negative integer literals as unsigned, so this branch takes most counts;
    // the signed branch below only sees negatives, which it rejects.
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < 0) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(number);
    }
    if (value.is_number_float()) {
        // A whole number written with a fraction part or exponent, such as 5.0 or 1e3.
        const double number = value.get<double>();
        // 2^64 is exact as a double, and any whole double below it converts without overflow. For
        // example 1e3 reads as 1000, while 1.5 and -1.0 are rejected.
        constexpr double limit = 18446744073709551616.0;  // 2^64
        if (!std::isfinite(number) || number < 0 || number >= limit ||
            std::trunc(number) != number) {
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(number);
    }
    return std::nullopt;
}

std::optional<std::int64_t> asInt64(const Value& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // For example 9223372036854775808 is rejected here because it does not fit std::int64_t.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        constexpr double limit = 9223372036854775808.0;  // 2^63
        if (!std::isfinite(number) || number < -limit || number >= limit ||
            std::trunc(number) != number) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

std::optional<std::int32_t> asInt32(const Value& value) {
    // The 32-bit range is checked after the 64-bit read, so 3000000000 passes asInt64 and is
    // rejected here.
    const auto number = asInt64(value);
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*number);
}

std::optional<std::uint32_t> asUInt32(const Value& value) {
    const auto number = asUInt64(value);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*number);
}

// The reader keeps a reference, so the Value must outlive it. A non-object starts the reader as
// failed, and every field read on it returns absent.
ObjectReader::ObjectReader(const Value& value) noexcept : value_(value), ok_(value.is_object()) {}

const Value* ObjectReader::present(std::string_view key) const {
    if (!value_.is_object()) {
        return nullptr;
    }
    const auto found = value_.find(key);
    // A JSON null is treated exactly like a missing key, so an optional field written as null
    // reads as absent without failing the record.
    if (found == value_.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

template <typename T, typename Convert>
std::optional<T> ObjectReader::read(std::string_view key, bool required, Convert convert) {
    const Value* field = present(key);
    if (field == nullptr) {
        if (required) {
            ok_ = false;
        }
        return std::nullopt;
    }
    // A field that is present but of the wrong kind fails the record even on an optional read, for
    // example optionalInt32 on "5" written as a string.
    std::optional<T> converted = convert(*field);
    if (!converted) {
        ok_ = false;
    }
    return converted;
}

const Value* ObjectReader::readContainer(std::string_view key, bool required, bool wantArray) {
    const Value* field = present(key);
    if (field == nullptr) {
        if (required) {
            ok_ = false;
        }
        return nullptr;
    }
    // The same rule holds for containers: an array where an object is wanted returns null and
    // clears ok_.
    if (wantArray ? !field->is_array() : !field->is_object()) {
        ok_ = false;
        return nullptr;
    }
    return field;
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) {
    return read<bool>(key, false, asBool);
}
std::optional<std::string> ObjectReader::optionalString(std::string_view key) {
    return read<std::string>(key, false, asString);
}
std::optional<double> ObjectReader::optionalDouble(std::string_view key) {
    return read<double>(key, false, asDouble);
}
std::optional<std::uint64_t> ObjectReader::optionalUInt64(std::string_view key) {
    return read<std::uint64_t>(key, false, asUInt64);
}
std::optional<std::int64_t> ObjectReader::optionalInt64(std::string_view key) {
    return read<std::int64_t>(key, false, asInt64);
}
std::optional<std::int32_t> ObjectReader::optionalInt32(std::string_view key) {
    return read<std::int32_t>(key, false, asInt32);
}
std::optional<std::uint32_t> ObjectReader::optionalUInt32(std::string_view key) {
    return read<std::uint32_t>(key, false, asUInt32);
}
const Value* ObjectReader::optionalArray(std::string_view key) {
    return readContainer(key, false, true);
}
const Value* ObjectReader::optionalObject(std::string_view key) {
    return readContainer(key, false, false);
}

std::optional<bool> ObjectReader::requiredBool(std::string_view key) {
    return read<bool>(key, true, asBool);
}
std::optional<std::string> ObjectReader::requiredString(std::string_view key) {
    return read<std::string>(key, true, asString);
}
std::optional<double> ObjectReader::requiredDouble(std::string_view key) {
    return read<double>(key, true, asDouble);
}
std::optional<std::uint64_t> ObjectReader::requiredUInt64(std::string_view key) {
    return read<std::uint64_t>(key, true, asUInt64);
}
std::optional<std::int64_t> ObjectReader::requiredInt64(std::string_view key) {
    return read<std::int64_t>(key, true, asInt64);
}
std::optional<std::int32_t> ObjectReader::requiredInt32(std::string_view key) {
    return read<std::int32_t>(key, true, asInt32);
}
std::optional<std::uint32_t> ObjectReader::requiredUInt32(std::string_view key) {
    return read<std::uint32_t>(key, true, asUInt32);
}
const Value* ObjectReader::requiredArray(std::string_view key) {
    return readContainer(key, true, true);
}
const Value* ObjectReader::requiredObject(std::string_view key) {
    return readContainer(key, true, false);
}

// std::clamp maps +infinity to the largest double and -infinity to its negative; finite values
// pass through unchanged.
double finite(double value) noexcept {
    if (std::isnan(value)) {
        return 0.0;
    }
    constexpr double largest = std::numeric_limits<double>::max();
    return std::clamp(value, -largest, largest);
}

std::string dump(const Ordered& document) {
    // An indent of -1 writes everything on one line, and ensure_ascii false keeps non-ASCII text
    // as UTF-8 instead of escaping it.
    return document.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

std::string dump(const Value& document) {
    return document.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace tollward::Json

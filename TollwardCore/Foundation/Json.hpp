#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Strict reading of outside JSON without exceptions: a Bool is only a boolean, a String only a
// string, integers are range-checked, and null counts as missing.
namespace tollward::Json {

using Value = nlohmann::json;
// Written documents keep their keys in the documented order.
using Ordered = nlohmann::ordered_json;

// Absent when the text is not JSON.
[[nodiscard]] std::optional<Value> parse(std::string_view text);
// Absent when the text is not JSON or its top level is not an object.
[[nodiscard]] std::optional<Value> parseObject(std::string_view text);

// Element conversions: absent when the value is not of the kind or out of range.
[[nodiscard]] std::optional<bool> asBool(const Value& value);
[[nodiscard]] std::optional<std::string> asString(const Value& value);
[[nodiscard]] std::optional<double> asDouble(const Value& value);
[[nodiscard]] std::optional<std::uint64_t> asUInt64(const Value& value);
[[nodiscard]] std::optional<std::int64_t> asInt64(const Value& value);
[[nodiscard]] std::optional<std::int32_t> asInt32(const Value& value);
[[nodiscard]] std::optional<std::uint32_t> asUInt32(const Value& value);

// Reads the fields of one record. A missing or null optional field reads as absent; a missing
// required field or a field of the wrong type marks the record as failed.
class ObjectReader {
public:
    explicit ObjectReader(const Value& value) noexcept;

    [[nodiscard]] bool ok() const noexcept { return ok_; }
    // Marks the record as failed for a reason the caller found itself.
    void fail() noexcept { ok_ = false; }

    [[nodiscard]] std::optional<bool> optionalBool(std::string_view key);
    [[nodiscard]] std::optional<std::string> optionalString(std::string_view key);
    [[nodiscard]] std::optional<double> optionalDouble(std::string_view key);
    [[nodiscard]] std::optional<std::uint64_t> optionalUInt64(std::string_view key);
    [[nodiscard]] std::optional<std::int64_t> optionalInt64(std::string_view key);
    [[nodiscard]] std::optional<std::int32_t> optionalInt32(std::string_view key);
    [[nodiscard]] std::optional<std::uint32_t> optionalUInt32(std::string_view key);
    // Null when the key is missing or null; fails the record when present but not of the kind.
    [[nodiscard]] const Value* optionalArray(std::string_view key);
    [[nodiscard]] const Value* optionalObject(std::string_view key);

    [[nodiscard]] std::optional<bool> requiredBool(std::string_view key);
    [[nodiscard]] std::optional<std::string> requiredString(std::string_view key);
    [[nodiscard]] std::optional<double> requiredDouble(std::string_view key);
    [[nodiscard]] std::optional<std::uint64_t> requiredUInt64(std::string_view key);
    [[nodiscard]] std::optional<std::int64_t> requiredInt64(std::string_view key);
    [[nodiscard]] std::optional<std::int32_t> requiredInt32(std::string_view key);
    [[nodiscard]] std::optional<std::uint32_t> requiredUInt32(std::string_view key);
    [[nodiscard]] const Value* requiredArray(std::string_view key);
    [[nodiscard]] const Value* requiredObject(std::string_view key);

private:
    // The value under the key, or null when it is missing or JSON null.
    [[nodiscard]] const Value* present(std::string_view key) const;
    template <typename T, typename Convert>
    std::optional<T> read(std::string_view key, bool required, Convert convert);
    const Value* readContainer(std::string_view key, bool required, bool wantArray);

    const Value& value_;
    bool ok_;
};

// A number that is safe to write: NaN becomes 0 and infinities the largest finite values,
// because the encoder would write them as null and the next read would reject the file.
[[nodiscard]] double finite(double value) noexcept;

// Compact text of a document; invalid UTF-8 in strings is replaced rather than thrown on.
[[nodiscard]] std::string dump(const Ordered& document);
[[nodiscard]] std::string dump(const Value& document);

}  // namespace tollward::Json

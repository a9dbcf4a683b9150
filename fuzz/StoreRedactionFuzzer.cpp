// Arbitrary bytes as a state file: redaction must never crash, never keep a string that is not
// one of the system's own words, an identifier or a time, and never look deeper than its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Diagnostics/StoreRedaction.hpp"
#include "TollwardCore/Foundation/Iso8601.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"

namespace {

using namespace tollward;

// A kept string must be an allowed word, a valid UUID, an ISO 8601 time, or exactly ten characters
// of digits and hyphens.
bool isKeptText(const std::string& text) {
    return StoreRedaction::allowedValues().contains(text) || Uuid::isValid(text) ||
           Iso8601::parse(text) ||
           (text.size() == 10 && text.find_first_not_of("0123456789-") == std::string::npos);
}

// This walks the redacted tree from depth 0 at the root and aborts as soon as a node breaks one of
// the limits.
void check(const RedactedJSON& json, int depth) {
    if (depth > StoreRedaction::maximumDepth) {
        std::abort();
    }
    // At exactly the maximum depth a node must be the TooDeep marker; any other kind would mean
    // redaction looked past its limit.
    if (depth == StoreRedaction::maximumDepth &&
        !std::holds_alternative<RedactedJSON::TooDeep>(json.value)) {
        std::abort();
    }
    if (const auto* text = std::get_if<RedactedJSON::Text>(&json.value)) {
        if (!isKeptText(text->value)) {
            std::abort();
        }
    } else if (const auto* array = std::get_if<RedactedJSON::Array>(&json.value)) {
        // The recorded count must equal the number of items kept, so no array item is dropped.
        if (array->count != array->items.size()) {
            std::abort();
        }
        for (const auto& item : array->items) {
            check(item, depth + 1);
        }
    } else if (const auto* object = std::get_if<RedactedJSON::Object>(&json.value)) {
        for (const auto& field : object->fields) {
            // Only structural keys are checked against the allowed set; keys of other kinds pass
            // without a check.
            const auto* key = std::get_if<RedactedKey::Structural>(&field.key.value);
            if (key != nullptr && !StoreRedaction::structuralKeys().contains(key->key)) {
                std::abort();
            }
            check(field.value, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = Json::parse(text);
    if (document) {
        // Redaction is called with depth 0, the same depth the check starts from, so both count
        // levels alike; text that is not JSON is skipped.
        check(StoreRedaction::redact(*document, 0), 0);
    }
    return 0;
}

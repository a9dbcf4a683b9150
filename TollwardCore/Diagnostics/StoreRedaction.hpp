#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "TollwardCore/Diagnostics/RedactedJSON.hpp"
#include "TollwardCore/Diagnostics/RedactedString.hpp"
#include "TollwardCore/Foundation/Json.hpp"

// Reduces a state file to its shape for support: structure, numbers, booleans, the system's
// own keys and enumeration values, identifiers and times survive; every other string (app and
// interface names, paths, free text) becomes its length and shape.
namespace tollward::StoreRedaction {

// Values this deep or deeper are not examined.
inline constexpr int maximumDepth = 12;

using WordSet = std::set<std::string, std::less<>>;

// The keys of the system's state files, kept verbatim.
[[nodiscard]] const WordSet& structuralKeys();
// The raw values of the persisted enumerations, kept verbatim; read from each enumeration's
// own table, so a new case is allowed as soon as it exists.
[[nodiscard]] const WordSet& allowedValues();

// `depth` is 0 for the document's root.
[[nodiscard]] RedactedJSON redact(const Json::Value& value, int depth);

[[nodiscard]] RedactedString shape(std::string_view text);

[[nodiscard]] RedactedJSON redactValue(std::string_view text);

}  // namespace tollward::StoreRedaction

/*
 * Parses dotted version text into integer components, then compares, hashes and prints them.
 * Parsing splits on dots and checks each piece with a local helper. Comparison and hashing read
 * through padded(), which gives zeros past the stored parts, so shorter and longer spellings of
 * one version agree.
 */
#include "TollwardCore/Online/AppVersion.hpp"

#include <charconv>
#include <functional>

#include "TollwardCore/Foundation/Utf8.hpp"

namespace tollward {

namespace {

// Only ASCII digits pass, so signs, spaces and empty pieces like the middle of "1..2" are refused
// before from_chars runs.
std::optional<std::int64_t> component(std::string_view piece) {
    if (piece.empty()) {
        return std::nullopt;
    }
    for (const char character : piece) {
        if (character < '0' || character > '9') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // from_chars reports an error for a run too large for int64, such as twenty nines, so that
    // piece fails.
    if (error != std::errc() || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<AppVersion> AppVersion::parse(std::string_view text) {
    const std::string_view body = Utf8::trimmedWhiteSpace(text);
    if (body.empty()) {
        return std::nullopt;
    }
    std::vector<std::int64_t> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = body.find('.', start);
        // Checked before each piece is read, so "1.2.3.4.5" fails when the fifth piece is reached
        // with four components already stored.
        if (components.size() == maximumComponents) {
            return std::nullopt;
        }
        const auto value = component(body.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!value) {
            return std::nullopt;
        }
        components.push_back(*value);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return AppVersion(std::move(components));
}

std::string AppVersion::dottedText() const {
    std::string text;
    for (const std::int64_t value : components_) {
        if (!text.empty()) {
            text += '.';
        }
        text += std::to_string(value);
    }
    return text;
}

std::size_t AppVersion::hash() const noexcept {
    std::size_t result = 0;
    for (std::size_t index = 0; index < maximumComponents; ++index) {
        // All four padded positions are mixed in, so 1.2 and 1.2.0 hash alike, matching their
        // equality.
        result = result * 1000003u ^ std::hash<std::int64_t>{}(padded(index));
    }
    return result;
}

bool operator==(const AppVersion& left, const AppVersion& right) noexcept {
    return (left <=> right) == 0;
}

// Compares position by position with zero padding: 1.2 against 1.10 compares 2 with 10, so it is
// less.
std::strong_ordering operator<=>(const AppVersion& left, const AppVersion& right) noexcept {
    for (std::size_t index = 0; index < AppVersion::maximumComponents; ++index) {
        if (const auto order = left.padded(index) <=> right.padded(index); order != 0) {
            return order;
        }
    }
    return std::strong_ordering::equal;
}

}  // namespace tollward

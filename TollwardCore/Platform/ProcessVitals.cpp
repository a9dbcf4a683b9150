/*
 * Turns the text of /proc/self/status into ProcessMetrics: `current` reads the file through
 * ProcText and `parseStatus` picks out the VmRSS, Threads and RssAnon lines with the line scanner
 * `field`. A missing or malformed resident size or thread count makes the whole result absent. A
 * missing or malformed RssAnon falls back to the resident size.
 */
#include "TollwardCore/Platform/ProcessVitals.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "TollwardCore/Platform/ProcText.hpp"

namespace tollward::ProcessVitals {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    // `last` always exists once `first` does; a trailing "\r" is dropped only at the end.
    return text.substr(first, last - first + 1);
}

// The value of "<key>:" when it is a plain unsigned number, with an optional " kB" unit.
std::optional<std::uint64_t> field(std::string_view status, std::string_view key, bool kilobytes) {
    std::size_t lineStart = 0;
    while (lineStart < status.size()) {
        auto lineEnd = status.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = status.size();
        }
        const auto line = status.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // The key must fill the line up to the colon, so "VmRSSx:" does not match "VmRSS". The
        // first matching line decides; a malformed one makes the result absent instead of the scan
        // going on.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':') {
            continue;
        }
        auto value = trimmed(line.substr(key.size() + 1));
        if (kilobytes) {
            // "VmRSS:\t  12345 kB" trims to "12345 kB", then to "12345", giving 12641280 bytes.
            if (value.size() < 3 || value.substr(value.size() - 3) != " kB") {
                return std::nullopt;
            }
            value = trimmed(value.substr(0, value.size() - 3));
        }
        std::uint64_t number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        // Trailing text such as "12a" and a leading sign are rejected.
        if (error != std::errc() || end != value.data() + value.size()) {
            return std::nullopt;
        }
        if (!kilobytes) {
            return number;
        }
        // A figure too large to multiply by 1024 saturates at the largest value instead of
        // wrapping.
        if (number > std::numeric_limits<std::uint64_t>::max() / 1024) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        return number * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProcessMetrics> parseStatus(std::string_view status) {
    const auto resident = field(status, "VmRSS", true);
    const auto threads = field(status, "Threads", false);
    // Zero threads, or more than an int32 holds, makes the result absent.
    if (!resident || !threads || *threads == 0 ||
        *threads > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return ProcessMetrics{
        .residentBytes = *resident,
        .footprintBytes = field(status, "RssAnon", true).value_or(*resident),
        .threadCount = static_cast<std::int32_t>(*threads),
    };
}

std::optional<ProcessMetrics> current() {
    const auto status = ProcText::read("/proc/self/status");
    // An unreadable file gives absent metrics.
    return status ? parseStatus(*status) : std::nullopt;
}

}  // namespace tollward::ProcessVitals

/*
 * Turns a comma-separated traffic snapshot into per-connection samples by walking its lines in
 * order and carrying the pid of the last process row down to the connection rows beneath it. Each
 * line is cut into its first five fields; a row with an empty interface field is a process row,
 * and any other row is kept only if a pid is current, the interface passes the filter, the peer is
 * not LAN and both byte counts parse.
 */
#include "TollwardCore/Sampling/NettopParser.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "TollwardCore/Platform/ToolText.hpp"
#include "TollwardCore/Sampling/LANClassifier.hpp"

namespace tollward::NettopParser {

namespace {

constexpr std::size_t nameField = 1;
constexpr std::size_t interfaceField = 2;
constexpr std::size_t bytesInField = 3;
constexpr std::size_t bytesOutField = 4;
// Field 0 is read but never used, and anything after the fifth field is ignored.
constexpr std::size_t fieldsRead = 5;

// The first five fields of a line, trimmed; false when the line has fewer.
bool readFields(std::string_view line, std::array<std::string_view, fieldsRead>& fields) {
    std::size_t start = 0;
    for (std::size_t index = 0; index < fieldsRead; ++index) {
        // Trace for "a,b": fields "a" and "b" leave `start` at 4, past the size 3, so the line is
        // rejected; "a,b," instead yields an empty third field before failing on the fourth.
        if (start > line.size()) {
            return false;
        }
        const auto comma = line.find(',', start);
        const auto end = comma == std::string_view::npos ? line.size() : comma;
        fields[index] = ToolText::trimWhiteSpace(line.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

}  // namespace

std::vector<ConnectionSample> parse(std::string_view csv,
                                    std::optional<std::string_view> interfaceFilter) {
    const bool filtering = interfaceFilter && !interfaceFilter->empty();
    std::vector<ConnectionSample> samples;
    std::optional<std::int32_t> currentPid;
    std::array<std::string_view, fieldsRead> fields;
    std::size_t lineStart = 0;
    // Using `<=` lets a last line without a newline be read; after a final newline the empty
    // remainder simply fails `readFields`.
    while (lineStart <= csv.size()) {
        const auto lineEnd = std::min(csv.find('\n', lineStart), csv.size());
        const auto line = csv.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (!readFields(line, fields)) {
            continue;
        }
        if (fields[interfaceField].empty()) {
            // An unreadable pid clears the current process, so its connection rows are dropped
            // rather than credited to the process above it.
            currentPid = pid(fields[nameField]);
            continue;
        }
        if (!currentPid) {
            continue;
        }
        if (filtering && fields[interfaceField] != *interfaceFilter) {
            continue;
        }
        if (LANClassifier::isLANConnection(fields[nameField])) {
            continue;
        }
        const auto bytesIn = ToolText::parseUInt64(fields[bytesInField]);
        const auto bytesOut = ToolText::parseUInt64(fields[bytesOutField]);
        if (!bytesIn || !bytesOut) {
            continue;
        }
        samples.push_back({*currentPid, std::string(fields[nameField]), *bytesIn, *bytesOut});
    }
    return samples;
}

std::optional<std::int32_t> pid(std::string_view processField) {
    // The last dot is used, so "Some.App.812" gives 812, while "Helper" or "Helper.x" gives
    // absent.
    const auto dot = processField.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto digits = processField.substr(dot + 1);
    if (!ToolText::isDecimalDigits(digits)) {
        return std::nullopt;
    }
    return ToolText::parseInt32(digits);
}

}  // namespace tollward::NettopParser

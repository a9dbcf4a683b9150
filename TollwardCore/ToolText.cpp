/*
 * Cuts tool output into views without copying. lines and columns both use split, which drops empty
 * pieces. trimmed and valueAfter strip spaces and tabs from the ends only.
 */
#include "TollwardCore/ToolText.hpp"

namespace tollward::ToolText {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The <= lets the piece after the last separator be read. For example, "a  b" split on spaces
    // gives "a" and "b": the empty piece between the two spaces fails stop > start.
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start) {
            parts.push_back(text.substr(start, stop - start));
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string_view> lines(std::string_view text) {
    return split(text, '\n');
}

std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

std::vector<std::string_view> columns(std::string_view line) {
    return split(line, ' ');
}

std::optional<std::string_view> valueAfter(std::string_view line, std::string_view key) {
    const std::string_view text = trimmed(line);
    // The key is matched only as a prefix, so the key "Port" also matches "Portal: x" and yields
    // "al: x".
    if (!text.starts_with(key)) {
        return std::nullopt;
    }
    return trimmed(text.substr(key.size()));
}

}  // namespace tollward::ToolText

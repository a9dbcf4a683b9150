/*
 * Reads the start times that `ps -o lstart` prints and turns them into instants, so a stored start
 * time can be checked against the process that holds a pid now. `fields` parses the text by hand
 * into a LocalTime, and `asUtc` reads those fields as UTC through timegm. `sameStart` also accepts
 * an older stored text read in a calendar's local time. `splitStartAndCommand` cuts one
 * lstart,comm line at the end of its fifth field.
 */
#include "TollwardCore/Enforcement/ProcessIdentity.hpp"

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::ProcessIdentity {

namespace {

constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "Mon Apr  1 09:12:33 2024", the fields alone. Read by hand: the names are always the English
// ones, whatever the locale of this program.
std::optional<LocalTime> fields(std::string_view text) {
    std::istringstream words{std::string(text)};
    std::string weekday;
    std::string month;
    std::string clock;
    LocalTime time;
    char colon1 = 0;
    char colon2 = 0;
    // There must be exactly five words with nothing after them; the weekday is read only to be
    // skipped.
    if (!(words >> weekday >> month >> time.day >> clock >> time.year) || !words.eof()) {
        return std::nullopt;
    }
    std::istringstream clockFields(clock);
    // "09:12:33" reads as 9, ':', 12, ':', 33, while "09.12.33" fails on the separators.
    if (!(clockFields >> time.hour >> colon1 >> time.minute >> colon2 >> time.second) ||
        colon1 != ':' || colon2 != ':') {
        return std::nullopt;
    }
    const auto found = std::find(months.begin(), months.end(), month);
    if (found == months.end()) {
        return std::nullopt;
    }
    // Index 3, "Apr", gives month 4.
    time.month = static_cast<int>(found - months.begin()) + 1;
    return time;
}

std::optional<std::time_t> asUtc(const LocalTime& time) {
    std::tm parts{};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    // Only the -1 result is taken as failure.
    const std::time_t seconds = ::timegm(&parts);
    if (seconds == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return seconds;
}

}  // namespace

bool sameStart(std::string_view stored, std::string_view current, const Calendar& calendar) {
    // Equal texts match without any parsing.
    if (stored == current) {
        return true;
    }
    const auto storedFields = fields(stored);
    if (!storedFields) {
        return false;
    }
    // The stored text is read in the calendar's local time and the current one as UTC, so an older
    // local-time record and a fresh UTC read of the same start compare as one instant.
    const auto storedInstant = calendar.date(*storedFields);
    const auto currentInstant = startInstant(current);
    return storedInstant && currentInstant && *storedInstant == *currentInstant;
}

std::optional<Date> startInstant(std::string_view current) {
    const auto currentFields = fields(current);
    const auto seconds = currentFields ? asUtc(*currentFields) : std::nullopt;
    if (!seconds) {
        return std::nullopt;
    }
    return Date::fromUnixTime(static_cast<double>(*seconds));
}

std::optional<StartAndCommand> splitStartAndCommand(std::string_view line) {
    const std::string_view text = ToolText::trimSpacesAndBreaks(line);
    // The start time's five fields keep their own spacing ("Mon Apr  1 09:12:33 2024").
    std::size_t end = 0;
    // Each pass skips the blanks before a field, then finds the blank after it. After five passes
    // `end` sits just past the year: "Mon Apr  1 09:12:33 2024 sync" stops before " sync".
    for (int field = 0; field < 5 && end != std::string_view::npos; ++field) {
        const std::size_t begin = text.find_first_not_of(ToolText::spacesAndBreaks, end);
        end = begin == std::string_view::npos
                  ? begin
                  : text.find_first_of(ToolText::spacesAndBreaks, begin);
    }
    // A line of five words or fewer runs off the end here, so a start time with no command is
    // rejected.
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view start = text.substr(0, end);
    const std::string_view command = ToolText::trimSpacesAndBreaks(text.substr(end));
    // The start part is parsed as a time, so five arbitrary words are not taken for one.
    if (command.empty() || !fields(start)) {
        return std::nullopt;
    }
    return StartAndCommand{std::string(start), std::string(command)};
}

}  // namespace tollward::ProcessIdentity

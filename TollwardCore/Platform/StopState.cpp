/*
 * Reads /proc status and stat texts to tell whether a process or one of its threads is stopped, or
 * may still take a stop. The status readers scan lines through ToolText for the State:, SigPnd:
 * and ShdPnd: fields. The stat readers take the state letter after the last ')'. holdsAStop is the
 * single rule for which letters count as holding a stop.
 */
#include "TollwardCore/Platform/StopState.hpp"

#include <charconv>
#include <csignal>
#include <cstdint>

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::StopState {

namespace {

bool holdsAStop(char state) {
    // T (stopped), t (traced) and D (uninterruptible sleep) count; every other letter, Z included,
    // does not.
    return state == 'T' || state == 't' || state == 'D';
}

// A signal mask as /proc prints it, in hexadecimal.
bool hasPendingStop(std::string_view mask) {
    std::uint64_t bits = 0;
    const auto [end, error] = std::from_chars(mask.data(), mask.data() + mask.size(), bits, 16);
    // An empty mask, a parse failure or trailing text is read as a possible stop, so doubt leans
    // toward stopped.
    if (mask.empty() || error != std::errc() || end != mask.data() + mask.size()) {
        return true;
    }
    // Bit n-1 stands for signal n. With SIGSTOP as 19 on Linux, a mask of 0000000000040000 sets
    // bit 18, and the result is true.
    return ((bits >> (SIGSTOP - 1)) & 1U) != 0;
}

// The state letter of a /proc/<pid>/task/<tid>/stat text.
std::optional<char> threadState(std::string_view stat) {
    // The command between the parentheses may hold any character, ")" included.
    const std::size_t close = stat.rfind(')');
    // The stat text needs ") " and then one more character; close + 2 >= size rejects a text that
    // ends right after the space.
    if (close == std::string_view::npos || close + 2 >= stat.size() || stat[close + 1] != ' ') {
        return std::nullopt;
    }
    return stat[close + 2];
}

}  // namespace

std::optional<bool> shown(std::string_view status) {
    std::optional<bool> state;
    bool pending = false;
    for (const std::string_view line : ToolText::splitDroppingEmpty(status, '\n')) {
        if (const auto value = ToolText::valueAfter(line, "State:")) {
            // An empty State: value makes the whole answer unknown, even when the masks were read.
            if (value->empty()) {
                return std::nullopt;
            }
            state = holdsAStop(value->front());
        } else if (const auto own = ToolText::valueAfter(line, "SigPnd:")) {
            pending = pending || hasPendingStop(*own);
        } else if (const auto shared = ToolText::valueAfter(line, "ShdPnd:")) {
            pending = pending || hasPendingStop(*shared);
        }
    }
    if (!state) {
        return std::nullopt;
    }
    // A main thread that holds a stop and a SIGSTOP pending in either mask each give true.
    return *state || pending;
}

std::optional<bool> stopped(std::string_view status) {
    for (const std::string_view line : ToolText::splitDroppingEmpty(status, '\n')) {
        if (const auto value = ToolText::valueAfter(line, "State:")) {
            if (value->empty()) {
                return std::nullopt;
            }
            // Only the first State: line decides, and a tracer's 't' gives false.
            return value->front() == 'T';
        }
    }
    return std::nullopt;
}

bool mainThreadEnded(std::string_view status) {
    for (const std::string_view line : ToolText::splitDroppingEmpty(status, '\n')) {
        if (const auto value = ToolText::valueAfter(line, "State:")) {
            return !value->empty() && value->front() == 'Z';
        }
    }
    return false;
}

std::optional<bool> threadHolds(std::string_view stat) {
    const auto state = threadState(stat);
    if (!state) {
        return std::nullopt;
    }
    return holdsAStop(*state);
}

bool liveThreadsStopped(const std::vector<std::string>& stats) {
    bool live = false;
    for (const std::string& stat : stats) {
        const auto state = threadState(stat);
        // Texts with no readable state, and ended threads (Z, X), are skipped; any live letter
        // other than T ends the check at false.
        if (!state || *state == 'Z' || *state == 'X') {
            continue;
        }
        if (*state != 'T') {
            return false;
        }
        live = true;
    }
    // An empty list, or one holding only ended threads, gives false.
    return live;
}

}  // namespace tollward::StopState

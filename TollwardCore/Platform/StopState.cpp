#include "TollwardCore/Platform/StopState.hpp"

#include <charconv>
#include <csignal>
#include <cstdint>

#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward::StopState {

namespace {

bool holdsAStop(char state) {
    return state == 'T' || state == 't' || state == 'D';
}

// A signal mask as /proc prints it, in hexadecimal.
bool hasPendingStop(std::string_view mask) {
    std::uint64_t bits = 0;
    const auto [end, error] = std::from_chars(mask.data(), mask.data() + mask.size(), bits, 16);
    if (mask.empty() || error != std::errc() || end != mask.data() + mask.size()) {
        return true;
    }
    return ((bits >> (SIGSTOP - 1)) & 1U) != 0;
}

}  // namespace

std::optional<bool> shown(std::string_view status) {
    std::optional<bool> state;
    bool pending = false;
    for (const std::string_view line : ToolText::splitDroppingEmpty(status, '\n')) {
        if (const auto value = ToolText::valueAfter(line, "State:")) {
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
    return *state || pending;
}

std::optional<bool> stopped(std::string_view status) {
    for (const std::string_view line : ToolText::splitDroppingEmpty(status, '\n')) {
        if (const auto value = ToolText::valueAfter(line, "State:")) {
            if (value->empty()) {
                return std::nullopt;
            }
            return value->front() == 'T' || value->front() == 't';
        }
    }
    return std::nullopt;
}

std::optional<bool> threadHolds(std::string_view stat) {
    // The command between the parentheses may hold any character, ")" included.
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos || close + 2 >= stat.size() || stat[close + 1] != ' ') {
        return std::nullopt;
    }
    return holdsAStop(stat[close + 2]);
}

}  // namespace tollward::StopState

/*
 * Holds presentation rules for the menu-bar item and the panel as pure functions of their
 * arguments. They give the raw names of the tone and level enums, turn the running and metered
 * state into a tone and a status title, choose the menu-bar title and symbol, turn usage into
 * ratios and levels, and split comma-separated name lists.
 */
#include "TollwardCore/Warnings/MenuPresentation.hpp"

#include <algorithm>
#include <cmath>

#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward {

std::string_view MenuPresentation::rawValue(Tone tone) noexcept {
    switch (tone) {
        case Tone::off:
            return "off";
        case Tone::active:
            return "active";
        case Tone::standby:
            return "standby";
    }
    return "off";
}

std::string_view MenuPresentation::rawValue(Level level) noexcept {
    switch (level) {
        case Level::safe:
            return "safe";
        case Level::caution:
            return "caution";
        case Level::danger:
            return "danger";
    }
    return "safe";
}

bool MenuPresentation::isTollwarding(bool isRunning, bool isMetered, bool meteredOnly) noexcept {
    return isRunning && (isMetered || !meteredOnly);
}

MenuPresentation::Tone MenuPresentation::tone(bool isRunning, bool isMetered,
                                              bool meteredOnly) noexcept {
    if (!isRunning) {
        return Tone::off;
    }
    return isMetered || !meteredOnly ? Tone::active : Tone::standby;
}

std::string MenuPresentation::statusTitle(bool isRunning, bool isMetered, bool meteredOnly) {
    if (!isRunning) {
        return "Off";
    }
    if (isTollwarding(isRunning, isMetered, meteredOnly)) {
        return "Tollwarding";
    }
    return "Idle \u00B7 not a metered network";
}

MenuPresentation::MenuBar MenuPresentation::menuBar(bool isRunning, bool isMetered,
                                                    bool meteredOnly, int suspendedCount,
                                                    const std::optional<AlertBadge>& alert,
                                                    std::optional<double> budgetFraction,
                                                    bool idleTether, Date now) {
    // Cases are checked in priority order: off, then paused apps (their count becomes the title),
    // then idle on an unmetered network, then a live alert, then the budget percentage.
    if (!isRunning) {
        return {"off", "shield.slash"};
    }
    if (suspendedCount >= 1) {
        return {std::to_string(suspendedCount), "pause.circle.fill"};
    }
    // The standby case; idleTether changes only the symbol.
    if (!isMetered && meteredOnly) {
        return {"", idleTether ? "cable.connector" : "shield"};
    }
    if (alert && alert->isActive(now)) {
        return {alert->app + " " + format(alert->bytes), "exclamationmark.shield.fill"};
    }
    std::string title = "\u2014";
    // Example: a budgetFraction of 0.125 gives 12.5, which rounds to 13, so the title is "13%".
    if (budgetFraction) {
        // std::round takes halves away from zero; the clamp keeps NaN and infinities defined.
        title = std::to_string(Numeric::clampToInt64(std::round(*budgetFraction * 100.0))) + "%";
    }
    // An unread alert past its takeover time keeps only the badge on the symbol, under the budget
    // title.
    const bool badged = alert && alert->unread;
    return {title, badged ? "shield.lefthalf.filled.badge.checkmark" : "shield.lefthalf.filled"};
}

double MenuPresentation::ratio(std::uint64_t bytes, std::uint64_t thresholdBytes) noexcept {
    if (thresholdBytes == 0) {
        return 0.0;
    }
    // Example: 600 of 1000 gives 0.6; 1500 of 1000 is capped at 1.0.
    return std::min(static_cast<double>(bytes) / static_cast<double>(thresholdBytes), 1.0);
}

MenuPresentation::Level MenuPresentation::level(double ratio) noexcept {
    if (ratio < 0.5) {
        return Level::safe;
    }
    // 0.5 itself is caution and 0.85 itself is danger; NaN fails both comparisons and lands in
    // danger.
    return ratio < 0.85 ? Level::caution : Level::danger;
}

std::vector<std::string> MenuPresentation::parseNameList(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The loop also runs when start equals size, so a trailing comma yields a final empty piece,
    // which is then dropped. Traced, "a, ,b," gives a and b, and empty text gives no names.
    while (start <= text.size()) {
        // Clamping npos to the size makes the last piece run to the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string_view piece = text.substr(start, comma - start);
        const std::size_t first = piece.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            // find_last_not_of cannot return npos here, because a non-blank character was already
            // found.
            piece = piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
            names.emplace_back(piece);
        }
        start = comma + 1;
    }
    return names;
}

}  // namespace tollward

/*
 * Turns engine state into the menu-bar presentation without widgets. menuBar gathers the engine's
 * readings for MenuPresentation::menuBar; shortTitle, toolTip and alertSecondsLeft derive from its
 * parts what the icon paints, what hovering shows and when the label must refresh again.
 */
#include "TollwardUI/MenuBar/MenuBarLabelModel.hpp"

#include <algorithm>
#include <limits>

namespace tollward::MenuBarLabelModel {

MenuPresentation::MenuBar menuBar(const TollwardEngine& engine, Date now) {
    // The paused count is clamped to int's maximum before the cast, so a huge list cannot wrap
    // negative.
    return MenuPresentation::menuBar(
        engine.isRunning(), engine.status().isMetered, engine.settings().meteredOnly,
        static_cast<int>(
            std::min<std::size_t>(engine.suspended().size(), std::numeric_limits<int>::max())),
        engine.lastAlert(), budgetFraction(engine.budgetStatus()), engine.showsTetherHint(), now);
}

std::optional<double> budgetFraction(const std::optional<BudgetStatus>& status) {
    if (!status) {
        return std::nullopt;
    }
    return status->usedFraction();
}

std::optional<std::string> shortTitle(const MenuPresentation::MenuBar& bar) {
    const std::string& title = bar.title;
    // The index of the first non-digit. "42" gives npos, a count; "80%" gives 2, the last index,
    // before a '%', a percentage; "%" gives 0 and "off" gives 0, neither; "" is no count.
    const std::size_t digits = title.find_first_not_of("0123456789");
    const bool count = !title.empty() && digits == std::string::npos;
    const bool percentage = digits != 0 && digits != std::string::npos &&
                            digits == title.size() - 1 && title.back() == '%';
    if (!count && !percentage) {
        return std::nullopt;
    }
    return title;
}

std::string toolTip(const MenuPresentation::MenuBar& bar) {
    return bar.title.empty() ? "Tollward" : "Tollward\n" + bar.title;
}

std::optional<double> alertSecondsLeft(const std::optional<MenuPresentation::AlertBadge>& alert,
                                       Date now) noexcept {
    if (!alert || !alert->isActive(now)) {
        return std::nullopt;
    }
    // With takeoverSeconds of, say, 10 and an alert fired 4 seconds ago, 6 seconds are left.
    return MenuPresentation::AlertBadge::takeoverSeconds - now.secondsSince(alert->firedAt);
}

}  // namespace tollward::MenuBarLabelModel

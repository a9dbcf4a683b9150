/*
 * Pure helpers for the toast cards: grouping answers into button rows, stacking card positions and
 * choosing the sign symbol. They take plain values and return plain values, so the presenter and
 * the view can share the same layout rules.
 */
#include "TollwardUI/Toasts/ToastModel.hpp"

namespace tollward::ToastModel {

std::vector<std::vector<NotificationAction>> buttonRows(
    const std::vector<NotificationAction>& actions) {
    if (actions.empty()) {
        return {};
    }
    // Three answers give one row of three. Five give a row of two, then a row of three.
    if (actions.size() < 4) {
        return {actions};
    }
    return {{actions.begin(), actions.begin() + 2}, {actions.begin() + 2, actions.end()}};
}

std::vector<QPoint> origins(const QRect& availableArea, const std::vector<QSize>& cardSizes) {
    std::vector<QPoint> result;
    result.reserve(cardSizes.size());
    const int right = availableArea.x() + availableArea.width();
    int y = availableArea.y() + topMargin;
    for (const QSize& size : cardSizes) {
        // With a free area at x 0, width 1440, y 25, and cards 340×100 then 340×80, the origins
        // are (1088, 33) and (1088, 145).
        result.emplace_back(right - size.width() - rightMargin, y);
        y += size.height() + gap;
    }
    return result;
}

std::string_view symbol(NotificationStyle style) noexcept {
    return style == NotificationStyle::persistent ? "exclamationmark.triangle.fill"
                                                  : "info.circle.fill";
}

}  // namespace tollward::ToastModel

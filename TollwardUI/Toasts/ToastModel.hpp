#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <string_view>
#include <vector>

#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationStyle.hpp"

// What a toast card shows and where the cards go, decided without any widget.
namespace tollward::ToastModel {

// As drawn; a card grows with the desktop's font (WindowSizing).
inline constexpr int cardWidth = 340;
inline constexpr int cardPadding = 12;
inline constexpr qreal cornerRadius = 12.0;
// From the top and right edges of the screen's free area, and between two cards.
inline constexpr int topMargin = 8;
inline constexpr int rightMargin = 12;
inline constexpr int gap = 12;

// Fewer than four answers share one row; four or more put the first two in a row of their own.
[[nodiscard]] std::vector<std::vector<NotificationAction>> buttonRows(
    const std::vector<NotificationAction>& actions);

// Where each card's top-left corner goes, oldest first: the oldest at the top right of the
// screen's free area, each newer one below the one before.
[[nodiscard]] std::vector<QPoint> origins(const QRect& availableArea,
                                          const std::vector<QSize>& cardSizes);

// A warning that waits for an answer shows a warning sign; a passing one an info sign.
[[nodiscard]] std::string_view symbol(NotificationStyle style) noexcept;

}  // namespace tollward::ToastModel

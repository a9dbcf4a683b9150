#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// Where a window's frame goes among the screens' free areas (each screen less its panels and
// taskbars), decided without any widget.
namespace tollward::ScreenPlacement {

// Every part of `frame` lies within one of `areas`: wholly on one screen, or across screens that
// meet, as a person may drag it.
[[nodiscard]] bool liesWithin(const QRect& frame, const std::vector<QRect>& areas);

// Where `frame` goes: where it is when it lies within the areas (or there are none); else onto
// the area it covers most, or the nearest where it covers none, moved as little as it takes and
// shrunk to that area where it is larger.
[[nodiscard]] QRect kept(const QRect& frame, const std::vector<QRect>& areas);

// A new window's frame of `size` in the middle of `area`, shrunk to it where it is larger.
[[nodiscard]] QRect centred(QSize size, const QRect& area);

}  // namespace tollward::ScreenPlacement

/*
 * Decides where a frame goes among free areas using only rectangle arithmetic. kept leaves a frame
 * the areas cover wholly, and otherwise picks an area by overlap and then by distance, shrinks the
 * frame to that area and clamps each axis into it. centred builds a middle frame and passes it
 * through kept.
 */
#include "TollwardUI/Kit/ScreenPlacement.hpp"

#include <QRegion>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace tollward::ScreenPlacement {

namespace {

std::int64_t overlap(const QRect& a, const QRect& b) {
    const QRect shared = a.intersected(b);
    // A 64-bit product, so two large sides cannot overflow int; rectangles that do not meet
    // intersect in an empty rectangle and give 0.
    return static_cast<std::int64_t>(shared.width()) * shared.height();
}

// How far apart two rectangles lie, squared; zero where they touch or overlap.
std::int64_t distance(const QRect& a, const QRect& b) {
    // QRect's right() is left() + width() - 1, hence the -1: frames at x 0..99 and 100..199 are 0
    // apart.
    const std::int64_t across = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const std::int64_t down = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return across * across + down * down;
}

const QRect& nearest(const QRect& frame, const std::vector<QRect>& areas) {
    const QRect* best = &areas.front();
    // Starting at -1 lets the first area win even when nothing overlaps. A tie in overlap goes to
    // the smaller gap, and a tie in both keeps the earlier area.
    std::int64_t bestOverlap = -1;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QRect& area : areas) {
        const std::int64_t covered = overlap(frame, area);
        const std::int64_t apart = distance(frame, area);
        if (covered > bestOverlap || (covered == bestOverlap && apart < bestDistance)) {
            best = &area;
            bestOverlap = covered;
            bestDistance = apart;
        }
    }
    return *best;
}

// The start of a length placed as close to `start` as it can within the area's span.
int within(int start, int length, int areaStart, int areaLength) {
    // Example: start 900, length 300, area 0..1000 gives min(900, 700) = 700. A length larger than
    // the area lands at areaStart, but kept bounds the size first.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

bool liesWithin(const QRect& frame, const std::vector<QRect>& areas) {
    QRegion outside(frame);
    for (const QRect& area : areas) {
        outside -= area;
    }
    return outside.isEmpty();
}

QRect kept(const QRect& frame, const std::vector<QRect>& areas) {
    if (areas.empty() || liesWithin(frame, areas)) {
        return frame;
    }
    const QRect& area = nearest(frame, areas);
    const QSize size = frame.size().boundedTo(area.size());
    return {within(frame.x(), size.width(), area.x(), area.width()),
            within(frame.y(), size.height(), area.y(), area.height()), size.width(), size.height()};
}

QRect centred(QSize size, const QRect& area) {
    QRect frame({}, size.boundedTo(area.size()));
    frame.moveCenter(area.center());
    return kept(frame, {area});
}

}  // namespace tollward::ScreenPlacement

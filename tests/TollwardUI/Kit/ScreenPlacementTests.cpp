/*
 * Checks the geometry that keeps a window frame within a set of screens' free areas, and that
 * centres a new frame in an area. kept leaves a frame that already lies within the free areas
 * where it is. Otherwise it moves the frame onto the nearest area, shrinking it only where it is
 * larger. liesWithin must agree with kept leaving the frame unchanged. The two screens below have
 * panels, so their free areas are smaller than the screens.
 */
#include "TollwardUI/Kit/ScreenPlacement.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

// A laptop's screen on the left and a taller external one on its right, each with a panel: the
// laptop's along its bottom edge, the external one's along its top.
const QRect laptop(0, 0, 1280, 770);
// Starts 24 pixels down, below its panel, so its free area runs from y 24 to y 1023.
const QRect external(1280, 24, 1280, 1000);

TEST(ScreenPlacementTests, AFrameWithinTheFreeAreasStaysAndOneOutsideComesOntoTheNearest) {
    const struct {
        const char* what;
        QRect frame;
        QRect kept;
    } table[] = {
        {"on one screen", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"filling one screen", laptop, laptop},
        {"across two screens, where both are free", {1000, 100, 600, 400}, {1000, 100, 600, 400}},
        {"under the laptop's panel", {100, 500, 500, 300}, {100, 470, 500, 300}},
        {"across two screens, partly over the external one's panel",
         {1000, 10, 600, 400},
         {1280, 24, 600, 400}},
        {"reaching beyond the external screen's right edge",
         {2300, 100, 520, 480},
         {2040, 100, 520, 480}},
        {"partly on the external screen, mostly beyond it",
         {2500, 200, 400, 300},
         {2160, 200, 400, 300}},
        {"mostly on the laptop's screen, partly below it",
         {900, 600, 300, 300},
         {900, 470, 300, 300}},
        {"below the laptop's screen", {100, 1500, 300, 200}, {100, 570, 300, 200}},
        {"far to the right, nearer the external screen",
         {4000, 1500, 300, 200},
         {2260, 824, 300, 200}},
        {"taller than the laptop's screen", {200, 0, 400, 900}, {200, 0, 400, 770}},
        {"larger than any screen", {-50, -50, 3000, 2000}, {1280, 24, 1280, 1000}},
    };
    for (const auto& row : table) {
        // For example, the frame at y 500, 300 tall, ends at 799, past the laptop's free bottom of
        // 769, so it moves up 30 to y 470. The frame far to the right goes to the external area's
        // bottom-right corner: 2560 − 300 = 2260 and 1024 − 200 = 824.
        EXPECT_EQ(ScreenPlacement::kept(row.frame, {laptop, external}), row.kept) << row.what;
        // A frame lies within the free areas exactly when kept returns it unchanged.
        EXPECT_EQ(ScreenPlacement::liesWithin(row.frame, {laptop, external}), row.frame == row.kept)
            << row.what;
    }
    // Without a screen nothing is known to move it to.
    EXPECT_EQ(ScreenPlacement::kept({5000, 5000, 300, 200}, {}), QRect(5000, 5000, 300, 200));
}

TEST(ScreenPlacementTests, ANewFrameGoesInTheMiddleOfTheAreaShrunkToItWhereLarger) {
    // (1000 − 400) / 2 = 300 and (800 − 300) / 2 = 250.
    EXPECT_EQ(ScreenPlacement::centred({400, 300}, {0, 0, 1000, 800}), QRect(300, 250, 400, 300));
    // 1280 + (1280 − 400) / 2 = 1720 and 24 + (1000 − 300) / 2 = 374, so the external area's
    // offset carries over.
    EXPECT_EQ(ScreenPlacement::centred({400, 300}, external), QRect(1720, 374, 400, 300));
    // The height of 1200 shrinks to the area's 570, which leaves y at 0, while x is (1024 − 600) /
    // 2 = 212.
    EXPECT_EQ(ScreenPlacement::centred({600, 1200}, {0, 0, 1024, 570}), QRect(212, 0, 600, 570));
}

}  // namespace
}  // namespace tollward

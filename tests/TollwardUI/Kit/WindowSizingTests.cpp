#include "TollwardUI/Kit/WindowSizing.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

namespace tollward {
namespace {

QFont dejaVu(int points) {
    return {QStringLiteral("DejaVu Sans"), points};
}

TEST(WindowSizingTests, SizesHoldUpToTheReferenceFontAndGrowWithItsLinesAbove) {
    for (const int points : {7, 9, 10}) {
        EXPECT_EQ(WindowSizing::fontScale(dejaVu(points)), 1.0) << points;
        EXPECT_EQ(WindowSizing::scaled(QSize(520, 480), dejaVu(points)), QSize(520, 480));
    }
    // About as much as the font is larger than the reference, and more for each step up.
    qreal previous = 1.0;
    for (const int points : {11, 12, 14, 20}) {
        const qreal scale = WindowSizing::fontScale(dejaVu(points));
        EXPECT_NEAR(scale, points / WindowSizing::referencePointSize, 0.12) << points;
        EXPECT_GT(scale, previous) << points;
        previous = scale;
    }
    // A font set in pixels grows the sizes too.
    QFont pixels = dejaVu(10);
    pixels.setPixelSize(40);
    EXPECT_GT(WindowSizing::fontScale(pixels), 2.0);
}

TEST(WindowSizingTests, AControlIsFixedAtItsDrawnWidthOrAtWhatItShowsWhereThatIsWider) {
    QLabel label;
    WindowSizing::fixWidth(label, 52);
    EXPECT_EQ(label.minimumWidth(), 52);
    EXPECT_EQ(label.maximumWidth(), 52);

    QComboBox box;
    box.addItem(QStringLiteral("Step in automatically, with a much longer wording than drawn"));
    WindowSizing::fixWidth(box, 52);
    EXPECT_EQ(box.maximumWidth(), box.minimumSizeHint().width());
    EXPECT_GT(box.maximumWidth(), 52);
}

}  // namespace
}  // namespace tollward

/*
 * Checks that a window with a ScreenKeeper is brought onto the primary screen's free area when the
 * screens change, when it is shown again, and when it is too tall for the screen. Each test sizes
 * and places plain widgets, attaches a keeper, shows them and lets events settle. It then compares
 * the frame outline with the free area.
 */
#include "TollwardUI/Kit/ScreenKeeper.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "TollwardUI/Kit/WindowFrame.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"

namespace tollward {
namespace {

QRect freeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool onScreen(const QWidget& window) {
    return freeArea().contains(WindowFrame::outline(window));
}

class ScreenKeeperTest : public ::testing::Test {
protected:
    // A framed window of 300 x 200, shown.
    static void showKept(QWidget& window, QPoint at) {
        window.resize(300, 200);
        window.move(at);
        new ScreenKeeper(window);
        window.show();
        // Lets pending move and show events be handled before the test reads any geometry.
        testing::settle();
    }
};

TEST_F(ScreenKeeperTest, WhenTheScreensChangeAWindowLeftOffThemComesOnAndOneOnThemStays) {
    QWidget left;
    QWidget staying;
    showKept(left, {100, 100});
    showKept(staying, {40, 60});
    const QPoint stayingAt = staying.pos();
    // Where an unplugged screen was, beyond the right edge and partly below.
    left.move(freeArea().right() - 100, freeArea().bottom() - 50);
    testing::settle();
    ASSERT_FALSE(onScreen(left));

    // Simulates a change of screens, which is the event the keeper reacts to.
    testing::screensChanged();
    EXPECT_TRUE(onScreen(left));
    EXPECT_EQ(left.size(), QSize(300, 200));
    // Moved as little as it takes: its right and bottom edges come to the screen's.
    EXPECT_EQ(WindowFrame::outline(left).right(), freeArea().right());
    EXPECT_EQ(WindowFrame::outline(left).bottom(), freeArea().bottom());
    // A window already within the free area must not be moved.
    EXPECT_EQ(staying.pos(), stayingAt);
}

TEST_F(ScreenKeeperTest, AWindowShownAgainComesWhereItFits) {
    QWidget window;
    showKept(window, {100, 100});
    window.hide();
    // Moved while hidden, 500 pixels past the right edge, so only the keeper's handling of the
    // show can bring it back.
    window.move(freeArea().right() + 500, 100);

    window.show();
    testing::settle();
    EXPECT_TRUE(onScreen(window));
}

TEST_F(ScreenKeeperTest, AFixedWindowTallerThanTheScreenShrinksToIt) {
    QWidget window;
    window.setFixedSize(300, freeArea().height() + 200);
    window.move(100, 0);
    new ScreenKeeper(window);
    window.show();
    testing::settle();
    EXPECT_TRUE(onScreen(window));
    // The fixed height is 200 more than the screen's free height, so matching the screen shows the
    // keeper overrides the fixed size.
    EXPECT_EQ(WindowFrame::outline(window).height(), freeArea().height());
    // It stays fixed: the minimum and maximum sizes still agree after the shrink.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

}  // namespace
}  // namespace tollward

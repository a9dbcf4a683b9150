/*
 * Tests the guard that the test main installs, which folds quick repeated clicks on one spot into
 * a single click. The fixture shows a window with two stacked buttons, counts each button's clicks
 * in a map and waits for the window to become active. The tests then simulate click sequences at
 * set points and gaps and compare the counts. Other tests check that a double click which closes a
 * window does not reach the window beneath, and that a text field still gets its double click.
 */
#include "TollwardUI/Kit/DoubleClickGuard.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWidget>
#include <map>
#include <vector>

#include "tests/support/qt/PointerClick.hpp"
#include "tests/support/qt/QtWait.hpp"

// The test main installs the guard, as the program does.
namespace tollward {
namespace {

// A window with the buttons "top" and "below", one under the other, which count their clicks;
// "top" may hide itself when clicked, and "below" then takes its place.
class DoubleClickGuardTest : public ::testing::Test {
protected:
    // The tests click only once the window is active; a failed wait is reported but does not stop
    // the test.
    DoubleClickGuardTest() {
        window_.setGeometry(100, 100, 300, 200);
        auto* layout = new QVBoxLayout(&window_);
        for (QPushButton* button : {top_, below_}) {
            layout->addWidget(button);
            // Each click adds one to its own button's entry; `window_` as context ends the
            // connection with the window.
            QObject::connect(button, &QPushButton::clicked, &window_,
                             [this, button] { ++clicks_[button]; });
        }
        layout->addStretch(1);
        window_.show();
        EXPECT_TRUE(testing::waitForEvents([this] { return window_.isActiveWindow(); }));
    }
    [[nodiscard]] QPoint centreOf(const QWidget& widget) const {
        return testing::centreIn(window_, widget);
    }

    QWidget window_;
    // Allocated before the constructor body runs; `addWidget` reparents both buttons to `window_`,
    // which then owns them.
    QPushButton* top_ = new QPushButton;
    QPushButton* below_ = new QPushButton;
    // `operator[]` on a button never clicked yields 0, so the expectations can read both entries
    // directly.
    std::map<const QPushButton*, int> clicks_;
};

TEST_F(DoubleClickGuardTest, QuickClicksOnAButtonAreOneClickOnIt) {
    // With an interval of 400 ms, the third case's gap is 450 ms, so its second click falls
    // outside the interval and counts as two clicks.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Case {
        const char* name;
        bool topHides;
        std::vector<bool> onTop;  // each click, on top's place (else on below's)
        int gap;
        int topClicks;
        int belowClicks;
    };
    const std::vector<Case> cases{
        {"a double click", false, {true, true}, 120, 1, 0},
        {"a triple click", false, {true, true, true}, 120, 1, 0},
        {"a second click after the interval", false, {true, true}, interval + 50, 2, 0},
        {"a second click on another button", false, {true, false}, 120, 1, 1},
        // Last: top stays hidden.
        {"a double click whose first click moved another button under it",
         true,
         {true, true},
         120,
         1,
         0},
    };
    // Measured once, while top is shown; the hiding case runs last because top stays hidden
    // afterwards.
    const QPoint topPlace = centreOf(*top_);
    const QPoint belowPlace = centreOf(*below_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks_.clear();
        // Disconnecting the default, invalid connection in the other cases does nothing.
        const auto connection =
            c.topHides ? QObject::connect(top_, &QPushButton::clicked, top_, &QWidget::hide)
                       : QMetaObject::Connection();
        std::vector<QPoint> points;
        for (const bool onTop : c.onTop) {
            points.push_back(onTop ? topPlace : belowPlace);
        }
        testing::clickInTurn(window_, points, c.gap);
        QObject::disconnect(connection);
        // Confirms the second click really landed on below, which must still count no click.
        if (c.topHides) {
            ASSERT_TRUE(below_->geometry().contains(topPlace)) << "below took top's place";
        }
        EXPECT_EQ(clicks_[top_], c.topClicks);
        EXPECT_EQ(clicks_[below_], c.belowClicks);
    }
}

// The window beneath one that a click closed gets nothing of the double click.
TEST_F(DoubleClickGuardTest, ADoubleClickThatClosesAWindowLeavesTheOneBeneath) {
    QWidget over(&window_, Qt::Tool);
    auto* close = new QPushButton(&over);
    QObject::connect(close, &QPushButton::clicked, &over, &QWidget::close);
    over.show();
    const QPoint onTop = centreOf(*top_);
    // Centres the 80×30 tool window on top's centre, so the double click hits `close` first.
    over.setGeometry(QRect(window_.mapToGlobal(onTop) - QPoint(40, 15), QSize(80, 30)));
    close->setGeometry(over.rect());
    testing::doubleClick(window_, onTop);
    EXPECT_FALSE(over.isVisible()) << "the click closed the window over the button";
    EXPECT_EQ(clicks_[top_], 0);
}

TEST_F(DoubleClickGuardTest, ADoubleClickInATextFieldStillSelectsAWord) {
    auto* field = new QLineEdit("plan profile", &window_);
    field->setGeometry(10, 150, 200, 30);
    field->show();
    // Point (8, 15) lies in the first word, so a working double click selects "plan".
    testing::doubleClick(window_, field->mapTo(&window_, QPoint(8, 15)));
    EXPECT_EQ(field->selectedText(), "plan");
}

}  // namespace
}  // namespace tollward

/*
 * Checks the body that holds a window's content. The window starts at its drawn size, grows where
 * the content's minimum needs more, and on a screen that is too small it fits the screen and
 * scrolls. Fixed resizing pins the minimum and maximum sizes together. fromFittedSize keeps the
 * fitted size as the minimum and leaves the maximum open.
 */
#include "TollwardUI/Kit/WindowBody.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tests/TollwardUI/SettingsWindowFixture.hpp"

namespace tollward {
namespace {

// A column of buttons, each as wide as its text.
QWidget* buttonColumn(const QStringList& texts) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (const QString& text : texts) {
        column->addWidget(new QPushButton(text));
    }
    return content;
}

TEST(WindowBodyTests, AWindowKeepsItsDrawnSizeUnlessItsContentNeedsMore) {
    QWidget fits;
    new WindowBody(fits, buttonColumn({"OK"}), {300, 200}, WindowBody::Resizing::fixed);
    EXPECT_EQ(fits.minimumSize(), QSize(300, 200));
    EXPECT_EQ(fits.maximumSize(), QSize(300, 200));

    QWidget wider;
    auto* content = buttonColumn({QString(30, QLatin1Char('W'))});
    new WindowBody(wider, content, {300, 200}, WindowBody::Resizing::fixed);
    // Thirty W characters make the button wider than 300, so the width follows the layout's
    // minimum while the height stays at the drawn 200.
    EXPECT_EQ(wider.width(), content->layout()->totalMinimumSize().width());
    EXPECT_GT(wider.width(), 300);
    EXPECT_EQ(wider.height(), 200);
}

TEST(WindowBodyTests, OnAScreenTooSmallForItsContentTheWindowFitsTheScreenAndScrolls) {
    QStringList texts;
    // Eighty buttons make the content taller than the screen's free height.
    for (int index = 0; index < 80; ++index) {
        texts << QStringLiteral("Button %1").arg(index);
    }
    QWidget window;
    auto* body = new WindowBody(window, buttonColumn(texts), {300, 200},
                                WindowBody::Resizing::fromFittedSize);
    window.show();
    testing::settle();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window shrinks to less than the screen's free height instead of running past it.
    EXPECT_LT(window.height(), screen.height());
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Every button can be scrolled to, and shows whole beside the scroll bar.
    auto* last = body->widget()->findChildren<QPushButton*>().last();
    body->ensureWidgetVisible(last);
    const QRect shown(last->mapTo(body->viewport(), QPoint()), last->size());
    // The last button must show whole inside the viewport, not clipped by the vertical scroll bar.
    EXPECT_TRUE(body->viewport()->rect().contains(shown));
    EXPECT_GE(last->width(), last->minimumSizeHint().width());
    // No horizontal scroll bar appears, because the width leaves room for the vertical one.
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace tollward

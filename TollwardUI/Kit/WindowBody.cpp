/*
 * Puts the window's content in a frameless scroll area above an optional footer, and sizes the
 * window once at construction. fitWindow scales the drawn size to the application font and raises
 * it to the content's and footer's minimums. It then caps the size at the screen's free area less
 * the frame, and widens it for a scroll bar when the height cannot hold the content. A
 * ScreenKeeper then keeps the window on the screens.
 */
#include "TollwardUI/Kit/WindowBody.hpp"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "TollwardUI/Kit/ScreenKeeper.hpp"
#include "TollwardUI/Kit/WindowFrame.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"

namespace tollward {

namespace {

int minimumHeightForWidth(QLayout& layout, int width) {
    const int minimum = layout.totalMinimumSize().height();
    if (!layout.hasHeightForWidth()) {
        return minimum;
    }
    // Wrapping content can need more height at a narrow width than its plain minimum states.
    return std::max(minimum, layout.totalMinimumHeightForWidth(width));
}

}  // namespace

WindowBody::WindowBody(QWidget& window, QWidget* content, QSize drawn, Resizing resizing,
                       QWidget* footer)
    : QScrollArea(&window), drawn_(drawn), resizing_(resizing), footer_(footer) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Only a frame: the keyboard goes to the content, which the area scrolls into view.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(this, 1);
    if (footer != nullptr) {
        layout->addWidget(footer);
    }
    fitWindow();
    new ScreenKeeper(window);
}

void WindowBody::fitWindow() {
    QLayout& content = *widget()->layout();
    content.activate();
    const QSize drawn = WindowSizing::scaled(drawn_, QApplication::font());
    QSize minimum = content.totalMinimumSize();
    if (footer_ != nullptr) {
        minimum.setWidth(std::max(minimum.width(), footer_->layout()->totalMinimumSize().width()));
    }
    const QSize free = room();
    // Example: drawn 400, minimum 450 and free 420 give 420.
    const int width = std::min(std::max(drawn.width(), minimum.width()), free.width());
    // Height is measured at the width the layout will really take, which is never below its
    // minimum even when the window is narrower.
    const int laidOut = std::max(width, minimum.width());
    const int below = footerHeight(laidOut);
    const int needed = minimumHeightForWidth(content, laidOut) + below;
    QSize size(width, std::min(std::max(drawn.height(), needed), free.height()));
    if (needed > size.height()) {
        // The content scrolls: the bar goes beside it rather than over its width.
        size.setWidth(std::min(width + verticalScrollBar()->sizeHint().width(), free.width()));
    }
    QWidget& shown = *window();
    if (resizing_ == Resizing::fixed) {
        shown.setFixedSize(size);
        return;
    }
    shown.setMinimumSize(size);
    // A resizable window may grow freely; only its minimum is pinned to the fitted size.
    shown.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    shown.resize(size);
}

QSize WindowBody::room() const {
    const QWidget& shown = *window();
    const QScreen* screen = shown.screen();
    if (screen == nullptr) {
        // With no screen yet, the room is unbounded, and only the drawn and minimum sizes decide.
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    return screen->availableGeometry().size().shrunkBy(WindowFrame::margins(shown));
}

int WindowBody::footerHeight(int width) const {
    if (footer_ == nullptr) {
        return 0;
    }
    QLayout& footer = *footer_->layout();
    footer.activate();
    return minimumHeightForWidth(footer, width);
}

}  // namespace tollward

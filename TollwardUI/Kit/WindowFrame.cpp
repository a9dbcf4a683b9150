/*
 * Reports the margins the window manager's frame adds around a top-level widget: none for a
 * frameless window, the platform window's own frame margins once it has them, else the last
 * non-null margins any window reported, and at first a top margin as high as the style's title
 * bar. `outline` grows the widget's position and size by these margins.
 */
#include "TollwardUI/Kit/WindowFrame.hpp"

#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace tollward::WindowFrame {

namespace {

// One value shared by every call; it starts null and changes only when a window reports non-null
// frame margins.
QMargins& lastKnown() {
    static QMargins margins;
    return margins;
}

}  // namespace

QMargins margins(const QWidget& window) {
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return {};
    }
    const QWindow* handle = window.windowHandle();
    // Null margins are not stored, so a window that is not yet framed does not erase what a framed
    // one reported.
    if (handle != nullptr && !handle->frameMargins().isNull()) {
        lastKnown() = handle->frameMargins();
        return lastKnown();
    }
    if (!lastKnown().isNull()) {
        return lastKnown();
    }
    // Before any window was framed: a title bar of 24 px gives (0, 24, 0, 0).
    return {0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0};
}

QRect outline(const QWidget& window) {
    // A top-level window's position is its frame's.
    return {window.pos(), window.size().grownBy(margins(window))};
}

}  // namespace tollward::WindowFrame

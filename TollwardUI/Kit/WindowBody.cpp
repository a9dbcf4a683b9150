#include "TollwardUI/Kit/WindowBody.hpp"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "TollwardUI/Kit/WindowSizing.hpp"

namespace tollward {

WindowBody::WindowBody(QWidget& window, QWidget* content, QSize drawn, Resizing resizing)
    : QScrollArea(&window), drawn_(drawn), resizing_(resizing) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Only a frame: the keyboard goes to the content, which the area scrolls into view.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    fitWindow();
}

void WindowBody::fitWindow() {
    QLayout& content = *widget()->layout();
    content.activate();
    const QSize drawn = WindowSizing::scaled(drawn_, QApplication::font());
    const QSize minimum = content.totalMinimumSize();
    const QSize free = room();
    const int width = std::min(std::max(drawn.width(), minimum.width()), free.width());
    int needed = minimum.height();
    if (content.hasHeightForWidth()) {
        needed =
            std::max(needed, content.totalMinimumHeightForWidth(std::max(width, minimum.width())));
    }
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
    shown.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    shown.resize(size);
}

QSize WindowBody::room() const {
    const QWidget& shown = *window();
    const QScreen* screen = shown.screen();
    if (screen == nullptr) {
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    }
    QMargins frame =
        shown.windowHandle() != nullptr ? shown.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        // Not framed yet: the window manager's title bar will take about a style's one.
        frame.setTop(shown.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &shown));
    }
    return screen->availableGeometry().size().shrunkBy(frame);
}

}  // namespace tollward

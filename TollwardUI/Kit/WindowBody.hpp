#pragma once

#include <QScrollArea>
#include <QSize>

namespace tollward {

// What a window shows, in a frameless area that fills the window and scrolls only where the
// screen is too small for all of it. It sizes its window by WindowSizing's rule: the size the
// window was drawn with at the desktop's font, or what the content needs where that is larger,
// and never larger than the screen's free area less the window's frame.
class WindowBody final : public QScrollArea {
    Q_OBJECT

public:
    enum class Resizing {
        fixed,
        // The person may make it larger, never smaller.
        fromFittedSize,
    };

    // Becomes the only content of `window` (which must have no layout yet), showing `content`,
    // a widget with a layout, and sizes the window.
    WindowBody(QWidget& window, QWidget* content, QSize drawn, Resizing resizing);

    // Sizes the window again for what the content now needs.
    void fitWindow();

private:
    [[nodiscard]] QSize room() const;

    QSize drawn_;
    Resizing resizing_;
};

}  // namespace tollward

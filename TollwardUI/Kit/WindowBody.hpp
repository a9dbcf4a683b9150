#pragma once

#include <QScrollArea>
#include <QSize>

namespace tollward {

// What a window shows, in a frameless area that fills the window and scrolls only where the
// screen is too small for all of it, with an optional footer below it that stays in view (the
// window's buttons). It sizes its window by WindowSizing's rule: the size the window was drawn
// with at the desktop's font, or what the content needs where that is larger, and never larger
// than the screen's free area less the window's frame. It keeps the window on screen
// (ScreenKeeper).
class WindowBody final : public QScrollArea {
    Q_OBJECT

public:
    enum class Resizing {
        fixed,
        // The person may make it larger, never smaller.
        fromFittedSize,
    };

    // Becomes the only content of `window` (which must have no layout yet), showing `content`,
    // a widget with a layout, above `footer` when one is given, and sizes the window.
    WindowBody(QWidget& window, QWidget* content, QSize drawn, Resizing resizing,
               QWidget* footer = nullptr);

    // Sizes the window again for what the content now needs.
    void fitWindow();

private:
    [[nodiscard]] QSize room() const;
    // The height the footer needs at the width, none without a footer.
    [[nodiscard]] int footerHeight(int width) const;

    QSize drawn_;
    Resizing resizing_;
    QWidget* footer_;
};

}  // namespace tollward

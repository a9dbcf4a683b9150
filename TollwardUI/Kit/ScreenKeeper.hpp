#pragma once

#include <QMargins>
#include <QObject>

class QWidget;

namespace tollward {

// Keeps a top-level window, frame included, within the free area of the screens (each screen
// less its panels and taskbars): each time it is shown, once the window manager has framed it,
// and whenever the screens change. Where it lies partly outside every screen, it goes onto the
// nearest one, shrunk to it where it is larger (what the window shows scrolls); where it lies
// within them, it stays, also across two screens. Main thread only.
class ScreenKeeper final : public QObject {
    Q_OBJECT

public:
    // Keeps `window` from now on, for as long as the window lives.
    explicit ScreenKeeper(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the window onto the screens, shrunk to them where larger, unless it lies within them.
    void keep();

    QWidget& window_;
    QMargins framed_;  // as the window manager gave it; none until the window is framed
};

}  // namespace tollward

#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The frame the window manager puts around a top-level window of ours (its title bar and
// borders), also before the window is framed: then as the last window framed had it, since the
// window manager frames our windows alike, or at first about a style's title bar. Main thread
// only.
namespace tollward::WindowFrame {

// The frame's width on each side of the window; none for a frameless window.
[[nodiscard]] QMargins margins(const QWidget& window);
// The window with its frame, on screen.
[[nodiscard]] QRect outline(const QWidget& window);

}  // namespace tollward::WindowFrame

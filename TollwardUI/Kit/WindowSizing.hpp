#pragma once

#include <QFont>
#include <QSize>

class QWidget;

// The one rule the windows and the controls given a size of their own are sized by: the sizes
// they were drawn with hold at the desktop's usual font, and grow with a larger one by as much
// as its lines are taller.
namespace tollward::WindowSizing {

// The font size the drawn sizes were made for. At it, and at smaller fonts, they hold as drawn.
inline constexpr qreal referencePointSize = 10.0;

// How much taller the lines of `font` are than those of its family at the reference size; never
// below 1.
[[nodiscard]] qreal fontScale(const QFont& font);
// A drawn length or size at the font, rounded up.
[[nodiscard]] int scaled(int drawn, const QFont& font);
[[nodiscard]] QSize scaled(QSize drawn, const QFont& font);

// Fixes the control at the width (height) it was drawn with at the desktop's font, or at its own
// minimum where that is larger: call it once the control holds what it shows.
void fixWidth(QWidget& control, int drawn);
void fixHeight(QWidget& control, int drawn);

}  // namespace tollward::WindowSizing

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "TollwardCore/Warnings/MenuPresentation.hpp"

// The menu-bar item as a tray icon: the symbol in one colour and, where the title is short
// (a percentage, a count), the title painted in a pill across the icon's lower part.
namespace tollward::MenuBarIcon {

// Drawn at the sizes tray hosts ask for.
[[nodiscard]] QIcon icon(const MenuPresentation::MenuBar& bar, const QColor& colour);

// One square picture of `size` device-independent pixels; the pill's text is cut out of it, so
// the tray's own background shows through the digits.
[[nodiscard]] QPixmap picture(const MenuPresentation::MenuBar& bar, const QColor& colour, int size,
                              qreal devicePixelRatio = 1.0);

}  // namespace tollward::MenuBarIcon

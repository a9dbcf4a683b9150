#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "TollwardCore/Warnings/MenuPresentation.hpp"

// The menu-bar item as a tray icon: the symbol in one colour with an outline in the contrasting
// one (white around a dark colour, black around a light one), so that it reads on a light tray
// and on a dark one alike; where the title is short (a percentage, a count), the title painted
// in the contrasting colour in an outlined pill across the icon's lower part.
namespace tollward::MenuBarIcon {

// Drawn at the sizes tray hosts ask for.
[[nodiscard]] QIcon icon(const MenuPresentation::MenuBar& bar, const QColor& colour);

// One square picture of `size` device-independent pixels.
[[nodiscard]] QPixmap picture(const MenuPresentation::MenuBar& bar, const QColor& colour, int size,
                              qreal devicePixelRatio = 1.0);

}  // namespace tollward::MenuBarIcon

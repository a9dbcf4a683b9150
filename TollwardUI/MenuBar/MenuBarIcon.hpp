#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <array>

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

// The program's own icon, which its windows and its desktop entry carry: the tray's design of a
// watching program, in the blue of the about page's shield.
inline constexpr std::array<int, 8> applicationSizes{16, 22, 24, 32, 48, 64, 128, 256};
[[nodiscard]] QPixmap applicationPicture(int size);
// Drawn at every one of the sizes.
[[nodiscard]] QIcon applicationIcon();

}  // namespace tollward::MenuBarIcon

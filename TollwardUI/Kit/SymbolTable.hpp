#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <optional>
#include <span>
#include <string_view>

// The symbols the views name by string ("exclamationmark.shield.fill"), each with the
// freedesktop icon name that stands for it in an icon theme and a bundled image that shows
// when no theme has one.
namespace tollward::SymbolTable {

struct Symbol {
    std::string_view name;
    std::string_view themeName;
};

[[nodiscard]] std::span<const Symbol> all() noexcept;
// Absent for a name the table does not know.
[[nodiscard]] std::optional<Symbol> find(std::string_view name) noexcept;

// The resource path of the bundled image, such as ":/symbols/shield.svg"; empty when unknown.
[[nodiscard]] QString resourcePath(std::string_view name);

// The symbol as it shows on the background, at `size` in device-independent pixels: the icon
// theme's icon where it stands out there, else the bundled image in the ink colour (a theme's
// icons may be drawn for a light background or a dark one). A null icon for an unknown name.
[[nodiscard]] QIcon icon(std::string_view name, const QColor& background, const QColor& ink,
                         QSize size, qreal devicePixelRatio = 1.0);

// The bundled image drawn in one colour, for the places that give a symbol its colour (an
// orange warning triangle) and for the menu-bar item, which must follow the panel's text
// colour. `size` is in device-independent pixels. A null pixmap for an unknown name.
[[nodiscard]] QPixmap tinted(std::string_view name, const QColor& colour, QSize size,
                             qreal devicePixelRatio = 1.0);

}  // namespace tollward::SymbolTable

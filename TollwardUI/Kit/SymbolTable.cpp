/*
 * Holds a fixed table pairing each symbol name with a theme icon name, and derives images from it.
 * find scans the table, and resourcePath builds the bundled image's path only for known names.
 * tinted renders that SVG and recolours it. icon prefers the theme's icon when it stands out
 * against the background, and otherwise falls back to tinted.
 */
#include "TollwardUI/Kit/SymbolTable.hpp"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <cmath>

#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/QtText.hpp"

namespace tollward::SymbolTable {

namespace {

// Where no freedesktop icon says the same, the nearest one stands in; the bundled image keeps
// the exact symbol for the places that need it.
constexpr std::array<Symbol, 29> symbols{{
    {"arrow.down.circle", "software-update-available"},
    {"arrow.triangle.2.circlepath", "view-refresh"},
    {"bell.badge", "preferences-system-notifications"},
    {"cable.connector", "network-wired"},
    {"chart.pie", "office-chart-pie"},
    {"checkmark", "object-select"},
    {"checkmark.seal", "emblem-default"},
    {"chevron.down", "pan-down"},
    {"chevron.right", "pan-end"},
    {"chevron.up.chevron.down", "pan-down"},
    {"exclamationmark.shield.fill", "dialog-warning"},
    {"exclamationmark.triangle", "dialog-warning"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"gauge.with.needle", "speedometer"},
    {"hand.raised.fill", "process-stop"},
    {"info.circle", "dialog-information"},
    {"info.circle.fill", "dialog-information"},
    {"list.bullet", "view-list"},
    {"lock.fill", "changes-prevent"},
    {"lock.shield", "security-high"},
    {"minus.circle", "list-remove"},
    {"pause.circle.fill", "media-playback-pause"},
    {"shield", "security-medium"},
    {"shield.lefthalf.filled", "security-high"},
    {"shield.lefthalf.filled.badge.checkmark", "security-high"},
    {"shield.slash", "security-low"},
    {"simcard", "network-cellular"},
    {"square.stack.3d.up.slash", "action-unavailable"},
    {"xmark", "window-close"},
}};

}  // namespace

std::span<const Symbol> all() noexcept {
    return symbols;
}

std::optional<Symbol> find(std::string_view name) noexcept {
    for (const Symbol& symbol : symbols) {
        // A linear scan over the small table, with no index kept; the first entry with the name is
        // returned.
        if (symbol.name == name) {
            return symbol;
        }
    }
    return std::nullopt;
}

QString resourcePath(std::string_view name) {
    // Unknown names give an empty path, so no resource lookup is built for them.
    if (!find(name)) {
        return {};
    }
    return QStringLiteral(":/symbols/") + qtText(name) + QStringLiteral(".svg");
}

QIcon icon(std::string_view name, const QColor& background, const QColor& ink, QSize size,
           qreal devicePixelRatio) {
    const auto symbol = find(name);
    if (!symbol) {
        return {};
    }
    const QIcon themed = QIcon::fromTheme(qtText(symbol->themeName));
    // Rendered at the requested size and ratio, so the contrast test judges the pixels that would
    // actually show.
    const QPixmap drawn = themed.pixmap(size, devicePixelRatio);
    if (!drawn.isNull() && Contrast::standsOut(drawn.toImage(), background)) {
        return themed;
    }
    // Also reached when the theme has no icon of that name, since its pixmap is then null.
    return QIcon(tinted(name, ink, size, devicePixelRatio));
}

QPixmap tinted(std::string_view name, const QColor& colour, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    // Rounded up so that a fractional ratio never clips: 16 at 1.5 gives 24, and 18 at 1.25 gives
    // 22.5, taken as 23.
    const QSize pixels(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so the SourceIn fill later colours only what the SVG covered.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Keep the symbol's shape and coverage, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    // Marks the pixmap as high-density, so it lays out at `size` rather than at its pixel count.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace tollward::SymbolTable

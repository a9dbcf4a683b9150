#include "TollwardUI/MenuBar/MenuBarIcon.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/MenuBar/MenuBarLabelModel.hpp"

namespace tollward::MenuBarIcon {

namespace {

constexpr std::array<int, 6> traySizes{16, 22, 24, 32, 48, 64};
// Of the icon's height.
constexpr qreal pillShare = 0.45;

// The largest bold font whose text fits the pill, never below one pixel.
QFont fittedFont(const QString& text, const QSizeF& room) {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    qreal pixels = room.height();
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(pixels))));
    while (pixels > 1 && QFontMetricsF(font).horizontalAdvance(text) > room.width()) {
        pixels -= 0.5;
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(pixels))));
    }
    return font;
}

void paintPill(QPainter& painter, const QString& text, const QColor& colour, qreal size) {
    const qreal height = std::round(size * pillShare);
    const QRectF pill(0, size - height, size, height);
    const qreal radius = height / 2.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(pill, radius, radius);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::black);
    painter.setFont(fittedFont(text, QSizeF(size - 2, height - 1)));
    painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

QPixmap picture(const MenuPresentation::MenuBar& bar, const QColor& colour, int size,
                qreal devicePixelRatio) {
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    const auto title = MenuBarLabelModel::shortTitle(bar);
    // With a title the symbol shrinks into the space above the pill, so it stays whole.
    const int symbolSize =
        title ? std::max(1, static_cast<int>(std::round(size * (1.0 - pillShare)))) : size;
    const QPixmap symbol =
        SymbolTable::tinted(bar.symbol, colour, QSize(symbolSize, symbolSize), devicePixelRatio);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!symbol.isNull()) {
        painter.drawPixmap(QPointF((size - symbolSize) / 2.0, 0), symbol);
    }
    if (title) {
        paintPill(painter, qtText(*title), colour, size);
    }
    return result;
}

QIcon icon(const MenuPresentation::MenuBar& bar, const QColor& colour) {
    QIcon result;
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    for (const int size : traySizes) {
        result.addPixmap(picture(bar, colour, size, ratio));
    }
    return result;
}

}  // namespace tollward::MenuBarIcon

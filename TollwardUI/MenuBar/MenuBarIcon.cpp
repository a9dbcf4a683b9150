#include "TollwardUI/MenuBar/MenuBarIcon.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/Style.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/MenuBar/MenuBarLabelModel.hpp"

namespace tollward::MenuBarIcon {

namespace {

constexpr std::array<int, 6> traySizes{16, 22, 24, 32, 48, 64};
// Of the icon's height.
constexpr qreal pillShare = 0.45;
constexpr qreal badgeShare = 0.5;
// A symbol whose name ends so is drawn as the symbol without it and a badge of the icon's own.
constexpr std::string_view badgeSuffix = ".badge.checkmark";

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

// White for a dark colour, black for a light one.
QColor contrasting(const QColor& colour) {
    constexpr float middle = 0.5F;
    return colour.lightnessF() < middle ? QColor(Qt::white) : QColor(Qt::black);
}

// The outline's width: about one pixel at the common tray sizes.
qreal outlineWidth(int size) {
    constexpr qreal pixelsPerOutline = 18.0;
    return std::max(1.0, size / pixelsPerOutline);
}

// The shape drawn again around itself in the contrasting colour, as an outline: whatever the
// tray's colour, one of the two stands out from it.
void paintOutline(QPainter& painter, const QPixmap& shape, QPointF at, qreal width) {
    constexpr int directions = 16;
    for (int step = 0; step < directions; ++step) {
        const qreal angle = 2.0 * std::numbers::pi * step / directions;
        painter.drawPixmap(at + QPointF(std::cos(angle), std::sin(angle)) * width, shape);
    }
}

void paintSymbol(QPainter& painter, std::string_view name, const QColor& colour, const QRectF& box,
                 qreal outline, qreal devicePixelRatio) {
    const QSize side(static_cast<int>(box.width()), static_cast<int>(box.height()));
    const QPixmap symbol = SymbolTable::tinted(name, colour, side, devicePixelRatio);
    if (symbol.isNull()) {
        return;
    }
    paintOutline(painter, SymbolTable::tinted(name, contrasting(colour), side, devicePixelRatio),
                 box.topLeft(), outline);
    painter.drawPixmap(box.topLeft(), symbol);
}

// The unread mark: a check mark in a disc at the top right, drawn at a share of the whole
// picture rather than of the symbol, so that it can be made out at the tray's size.
void paintBadge(QPainter& painter, const QColor& colour, qreal size, qreal outline) {
    const qreal side = size * badgeShare;
    const QRectF disc(size - side - outline / 2, outline / 2, side, side);
    painter.setPen(QPen(contrasting(colour), outline));
    painter.setBrush(colour);
    painter.drawEllipse(disc);
    // The check mark's three corners, as shares of the disc.
    QPainterPath check;
    check.moveTo(disc.left() + side * 0.27, disc.top() + side * 0.52);
    check.lineTo(disc.left() + side * 0.44, disc.top() + side * 0.69);
    check.lineTo(disc.left() + side * 0.74, disc.top() + side * 0.34);
    painter.setPen(QPen(contrasting(colour), std::max(1.0, side * 0.16), Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

// A pill in the colour with an outline, the text in the contrasting colour inside it.
void paintPill(QPainter& painter, const QString& text, const QColor& colour, qreal size,
               qreal outline) {
    const qreal height = std::round(size * pillShare);
    const QRectF pill(outline / 2, size - height + outline / 2, size - outline, height - outline);
    const qreal radius = pill.height() / 2.5;
    painter.setPen(QPen(contrasting(colour), outline));
    painter.setBrush(colour);
    painter.drawRoundedRect(pill, radius, radius);
    painter.setPen(contrasting(colour));
    painter.setFont(fittedFont(text, QSizeF(pill.width() - 2, pill.height() - 1)));
    painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

QPixmap picture(const MenuPresentation::MenuBar& bar, const QColor& colour, int size,
                qreal devicePixelRatio) {
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    const auto title = MenuBarLabelModel::shortTitle(bar);
    const bool badged = bar.symbol.ends_with(badgeSuffix);
    const std::string_view shape =
        badged ? std::string_view(bar.symbol).substr(0, bar.symbol.size() - badgeSuffix.size())
               : std::string_view(bar.symbol);
    // With a title the symbol shrinks into the space above the pill, so it stays whole; with
    // a badge it moves aside for it.
    const int symbolSize =
        title ? std::max(1, static_cast<int>(std::round(size * (1.0 - pillShare)))) : size;
    const qreal outline = outlineWidth(size);
    // Inset by the outline, so the outline stays inside the picture.
    const int inner = std::max(1, static_cast<int>(std::floor(symbolSize - 2 * outline)));
    const qreal left = badged && title ? outline : (size - inner) / 2.0;

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintSymbol(painter, shape, colour, QRectF(left, outline, inner, inner), outline,
                devicePixelRatio);
    if (badged) {
        paintBadge(painter, colour, size, outline);
    }
    if (title) {
        paintPill(painter, qtText(*title), colour, size, outline);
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

QPixmap applicationPicture(int size) {
    return picture({"", "shield.lefthalf.filled"}, Style::colour(Style::Colour::blue), size);
}

QIcon applicationIcon() {
    QIcon result;
    for (const int size : applicationSizes) {
        result.addPixmap(applicationPicture(size));
    }
    return result;
}

}  // namespace tollward::MenuBarIcon

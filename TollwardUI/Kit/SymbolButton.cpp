#include "TollwardUI/Kit/SymbolButton.hpp"

#include <QEvent>
#include <QGuiApplication>

#include "TollwardUI/Kit/ButtonFace.hpp"
#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"

namespace tollward {

SymbolButton::SymbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent)
    : QToolButton(parent), symbol_(symbol) {
    setAutoRaise(true);
    setAccessibleName(accessibleName);
    showSymbol();
}

void SymbolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Queued: the widgets it is drawn on may take a new palette only after it.
        QMetaObject::invokeMethod(this, &SymbolButton::showSymbol, Qt::QueuedConnection);
    }
}

void SymbolButton::showEvent(QShowEvent* event) {
    // Placed in its window now, it knows what it is drawn on.
    showSymbol();
    QToolButton::showEvent(event);
}

void SymbolButton::showSymbol() {
    const QColor background = ButtonFace::behind(*this);
    const QColor ink = Contrast::readable(palette().color(QPalette::ButtonText), background);
    // Drawn for the sharpest screen, so it stays crisp wherever the window goes.
    setIcon(SymbolTable::icon(symbol_, background, ink, iconSize(), qGuiApp->devicePixelRatio()));
}

}  // namespace tollward

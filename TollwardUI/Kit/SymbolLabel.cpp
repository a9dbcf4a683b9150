#include "TollwardUI/Kit/SymbolLabel.hpp"

#include <QGuiApplication>

#include "TollwardUI/Kit/SymbolTable.hpp"

namespace tollward {

SymbolLabel::SymbolLabel(std::string_view name, const QColor& colour, int size, QWidget* parent)
    : QLabel(parent), size_(size) {
    // It shows no text, and never would as markup.
    setTextFormat(Qt::PlainText);
    setFixedSize(size, size);
    setSymbol(name, colour);
}

void SymbolLabel::setSymbol(std::string_view name, const QColor& colour) {
    name_ = std::string(name);
    // Drawn for the sharpest screen, so it stays crisp wherever the window goes.
    setPixmap(SymbolTable::tinted(name, colour, QSize(size_, size_), qGuiApp->devicePixelRatio()));
}

}  // namespace tollward

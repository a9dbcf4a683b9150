#pragma once

#include <QString>
#include <QToolButton>
#include <string>
#include <string_view>

namespace tollward {

// A borderless button showing only a symbol of the symbol table, named for screen readers by
// what it acts on. The symbol shows on what the button is drawn on whatever the palette and
// the icon theme: the theme's icon where it stands out there, else the bundled image in the
// button's text colour; again whenever the palette or the style changes.
class SymbolButton final : public QToolButton {
    Q_OBJECT

public:
    SymbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSymbol();

    std::string symbol_;
};

}  // namespace tollward

#pragma once

#include <QTabWidget>
#include <string_view>

namespace tollward {

// Tabs over pages that a click or the keyboard switches, never the wheel: a turn over the tab
// bar goes on to the window, so a wheel meant for a page never brings up another. A tab's
// symbol shows on the tabs whatever the palette and the icon theme.
class PageTabs final : public QTabWidget {
    Q_OBJECT

public:
    explicit PageTabs(QWidget* parent = nullptr);

    // A page under a tab with the symbol of the symbol table beside its title.
    void addPage(QWidget* page, std::string_view symbol, const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showSymbols();
};

}  // namespace tollward

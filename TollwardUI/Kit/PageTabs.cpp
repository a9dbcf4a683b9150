#include "TollwardUI/Kit/PageTabs.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QTabBar>

#include "TollwardUI/Kit/ButtonFace.hpp"
#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"

namespace tollward {

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent) {
    tabBar()->installEventFilter(this);
}

void PageTabs::addPage(QWidget* page, std::string_view symbol, const QString& title) {
    const int index = addTab(page, title);
    tabBar()->setTabData(index, qtText(symbol));
    showSymbols();
}

bool PageTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && event->type() == QEvent::Wheel) {
        // Kept from the tab bar and unaccepted, so Qt passes it on to what holds the tabs.
        event->ignore();
        return true;
    }
    return QTabWidget::eventFilter(watched, event);
}

void PageTabs::changeEvent(QEvent* event) {
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Queued: the widgets it is drawn on may take a new palette only after it.
        QMetaObject::invokeMethod(this, &PageTabs::showSymbols, Qt::QueuedConnection);
    }
}

void PageTabs::showEvent(QShowEvent* event) {
    // Placed in its window now, it knows what the tabs are drawn on.
    showSymbols();
    QTabWidget::showEvent(event);
}

void PageTabs::showSymbols() {
    QTabBar& bar = *tabBar();
    const QColor background = ButtonFace::behind(bar);
    const QColor ink = Contrast::readable(bar.palette().color(QPalette::WindowText), background);
    for (int index = 0; index < bar.count(); ++index) {
        const std::string symbol = bar.tabData(index).toString().toStdString();
        if (symbol.empty()) {
            continue;  // a tab added with an icon of its own
        }
        // Drawn for the sharpest screen, so it stays crisp wherever the window goes.
        setTabIcon(index, SymbolTable::icon(symbol, background, ink, iconSize(),
                                            qGuiApp->devicePixelRatio()));
    }
}

}  // namespace tollward

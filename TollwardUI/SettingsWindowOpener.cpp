/*
 * Keeps one settings window in a function-local QPointer, builds it on the first `open` and
 * afterwards reuses it while it exists. `open` sets the requested navigation tab, dismisses the
 * menu-bar panel and brings the window forward. `discard` deletes it; the QPointer then turns
 * null, so the next `open` builds a new window from the engine it is given.
 */
#include "TollwardUI/SettingsWindowOpener.hpp"

#include <QPointer>

#include "TollwardUI/MenuBarPanel.hpp"
#include "TollwardUI/SettingsNavigation.hpp"
#include "TollwardUI/SettingsView.hpp"
#include "TollwardUI/WindowPresentation.hpp"

namespace tollward::SettingsWindowOpener {

namespace {

QPointer<SettingsView>& current() {
    static QPointer<SettingsView> view;
    return view;
}

SettingsView* build(TollwardEngine& engine) {
    auto* view = new SettingsView(engine);
    view->setWindowTitle("Tollward Settings");
    view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    WindowPresentation::centre(view);
    return view;
}

}  // namespace

void open(TollwardEngine& engine, std::optional<SettingsTab> selecting) {
    if (selecting) {
        SettingsNavigation::shared().setTab(*selecting);
    }
    MenuBarPanel::dismiss();
    QPointer<SettingsView>& view = current();
    // Hiding the window keeps it alive, so it is rebuilt only after deletion; the engine argument
    // is ignored otherwise.
    if (view.isNull()) {
        view = build(engine);
    }
    WindowPresentation::bringForward(view);
}

bool isOpen() {
    const SettingsView* view = current();
    return view != nullptr && view->isVisible();
}

SettingsView* window() {
    return current();
}

void discard() {
    // Deleting a null pointer is a no-op, so calling this twice, or before any `open`, is
    // harmless.
    delete current();
}

}  // namespace tollward::SettingsWindowOpener

/*
 * Keeps one settings window for the process in a function-local QPointer, builds it on the first
 * `open` and reuses it afterwards. `open` sets the shared navigation tab first, dismisses the
 * menu-bar panel, builds the window if needed and then brings it forward. A newly built window
 * gets the link opener set through `useLinks`, or a function-local desktop opener if none was set.
 * Because the QPointer clears itself when the window is deleted, the next `open` after `discard`
 * builds a fresh window.
 */
#include "TollwardUI/Settings/SettingsWindowOpener.hpp"

#include <QPointer>

#include "TollwardUI/Kit/WindowPresentation.hpp"
#include "TollwardUI/MenuBar/MenuBarPanel.hpp"
#include "TollwardUI/Runtime/DesktopUrlOpener.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"

namespace tollward::SettingsWindowOpener {

namespace {

// A hidden window stays non-null here and is reused. Only deleting the window, by `discard` or
// otherwise, turns the QPointer null.
QPointer<SettingsView>& current() {
    static QPointer<SettingsView> view;
    return view;
}

UrlOpener*& chosenLinks() {
    static UrlOpener* links = nullptr;
    return links;
}

// The opener is read only when a window is built, so calling `useLinks` later does not affect a
// window that already exists.
UrlOpener& links() {
    static DesktopUrlOpener desktop;
    UrlOpener* chosen = chosenLinks();
    return chosen != nullptr ? *chosen : desktop;
}

SettingsView* build(TollwardEngine& engine) {
    auto* view = new SettingsView(engine, links());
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
    // This is true before the first `open` or after the window was deleted. In either case a new
    // window is built with the engine passed to this call.
    if (view.isNull()) {
        view = build(engine);
    }
    WindowPresentation::bringForward(view);
}

void useLinks(UrlOpener& links) {
    chosenLinks() = &links;
}

bool isOpen() {
    const SettingsView* view = current();
    return view != nullptr && view->isVisible();
}

SettingsView* window() {
    return current();
}

void discard() {
    // Before the first `open` this deletes a null pointer and does nothing. Afterwards the
    // QPointer clears itself, so `window()` returns null again.
    delete current();
}

}  // namespace tollward::SettingsWindowOpener

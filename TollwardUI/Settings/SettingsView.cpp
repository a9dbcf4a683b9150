/*
 * Assembles the settings window from its five tab pages and the app-detail sheet. Tab selection
 * follows SettingsNavigation in both directions. The shared tab is applied at construction and on
 * each tabChanged, with the tab widget's signals blocked, and a tab the user picks is written back
 * to the shared instance. The detail sheet follows the engine's detailApp through queued rebuilds
 * and a queued call after each show, and it is dismissed on hide.
 */
#include "TollwardUI/Settings/SettingsView.hpp"

#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Kit/PageTabs.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Kit/WindowPresentation.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Settings/AboutView.hpp"
#include "TollwardUI/Settings/LogTab.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/RulesTab.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"

namespace tollward {

namespace {

struct TabLook {
    const char* title;
    const char* symbol;
};

// Every enumerator returns from the switch; the final return only covers a value outside them.
TabLook look(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::plan:
            return {"Plan", "chart.pie"};
        case SettingsTab::rules:
            return {"Rules", "gauge.with.needle"};
        case SettingsTab::apps:
            return {"Apps", "lock.shield"};
        case SettingsTab::log:
            return {"Log", "list.bullet"};
        case SettingsTab::about:
            return {"About", "info.circle"};
    }
    return {"Plan", "chart.pie"};
}

// The tab widget's index is taken to be the position in allSettingsTabs, so pages must be added in
// that array's order. A tab not in the array gives the array's size.
int indexOf(SettingsTab tab) {
    const auto found = std::find(allSettingsTabs.begin(), allSettingsTabs.end(), tab);
    return static_cast<int>(found - allSettingsTabs.begin());
}

}  // namespace

SettingsView::SettingsView(TollwardEngine& engine, UrlOpener& links, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      tabs_(new PageTabs),
      plan_(new PlanTab(engine)),
      rules_(new RulesTab(engine)),
      apps_(new AppPolicyEditor(engine)),
      log_(new LogTab(engine)),
      about_(new AboutView(engine, engine.executor(), links)),
      sheet_(new DetailSheet(engine, this)) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 6, 0, 0);
    tabs_->setDocumentMode(true);
    tabs_->setIconSize(QSize(16, 16));
    addTab(plan_, SettingsTab::plan);
    addTab(rules_, SettingsTab::rules);
    addTab(apps_, SettingsTab::apps);
    addTab(log_, SettingsTab::log);
    addTab(about_, SettingsTab::about);
    layout->addWidget(tabs_);
    new WindowBody(*this, content, {width, height}, WindowBody::Resizing::fromFittedSize);

    SettingsNavigation& navigation = SettingsNavigation::shared();
    // The window opens on whatever tab the shared navigation holds, such as one chosen by a
    // notification before the window existed.
    showNavigationTab();
    connect(&navigation, &SettingsNavigation::tabChanged, this, &SettingsView::showNavigationTab);
    connect(tabs_, &QTabWidget::currentChanged, this, [](int index) {
        // The index is -1 when the widget has no current page, and that case is ignored.
        if (index >= 0 && index < static_cast<int>(allSettingsTabs.size())) {
            SettingsNavigation::shared().setTab(allSettingsTabs[static_cast<std::size_t>(index)]);
        }
    });

    QueuedRebuild::onEngineChanges(engine, {EngineField::detailApp}, this,
                                   [this] { followDetailApp(); });
}

void SettingsView::addTab(QWidget* page, SettingsTab tab) {
    const TabLook tabLook = look(tab);
    tabs_->addPage(page, tabLook.symbol, tabLook.title);
}

void SettingsView::showNavigationTab() {
    // Blocking currentChanged stops the selection from being echoed back to setTab.
    const QSignalBlocker blocker(tabs_);
    tabs_->setCurrentIndex(indexOf(SettingsNavigation::shared().tab()));
}

void SettingsView::followDetailApp() {
    const auto& app = engine_.detailApp();
    // The sheet is shown only while the window is visible; showEvent runs this again once it is.
    if (app && isVisible()) {
        sheet_->present(*app);
    } else {
        sheet_->dismiss();
    }
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showKeyboardFocus();
    // After the window is up, so the sheet opens over it.
    QMetaObject::invokeMethod(this, &SettingsView::followDetailApp, Qt::QueuedConnection);
}

void SettingsView::showKeyboardFocus() {
    const QWidget* focus = focusWidget();
    // Focus falls back to the tab bar when there is no focus widget, or when it is hidden or
    // disabled, for example a control in a row that a rebuild removed.
    if (focus == nullptr || !focus->isVisibleTo(this) || !focus->isEnabled()) {
        tabs_->tabBar()->setFocus(Qt::OtherFocusReason);
    }
    WindowPresentation::showKeyboardFocus(*this);
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding always dismisses the sheet, even with detailApp still set. The next show presents it
    // again through the queued followDetailApp.
    sheet_->dismiss();
}

}  // namespace tollward

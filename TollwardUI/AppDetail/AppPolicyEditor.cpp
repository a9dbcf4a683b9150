/*
 * Builds the Apps tab: a stacked page that shows either an empty-state message or the scrolling
 * list of apps with a policy of their own, followed by the add buttons and a note. `refresh` reads
 * the configured apps from the engine's settings and passes them to `KeyedRows`, which keeps
 * existing `AppPolicyRow`s by name, builds missing ones with `makeRow` and refills kept ones.
 * Settings changes reach `refresh` through a `QueuedRebuild`. A row set to "Global" is held by
 * `KeyedRows`. `hideEvent` releases every held row and queues a rebuild that drops them. The
 * picker dialog is created once as a child of the tab.
 */
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyPresentation.hpp"
#include "TollwardUI/AppDetail/AppPolicyRow.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

// Lowest height of the stacked area that holds the empty state or the list.
constexpr int listMinimumHeight = 150;

}  // namespace

AppPolicyEditor::AppPolicyEditor(TollwardEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      list_(new QScrollArea),
      rows_(FormWidgets::scrolledRows(*list_, QMargins(8, 4, 8, 4), 2)) {
    setAccessibleName("Apps");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    auto* pages = new QWidget;
    pages->setMinimumHeight(listMinimumHeight);
    pages_ = new QStackedLayout(pages);
    // The empty state is the first page; `refresh` picks which page is current.
    empty_ = emptyState();
    pages_->addWidget(empty_);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAccessibleName("Apps with a policy");
    pages_->addWidget(list_);
    layout->addWidget(pages, 1);

    layout->addWidget(controls());
    QLabel* note = Labels::wrapping(
        "Blocked apps are asked about the moment they reach for the network, not after they "
        "have already spent your data.",
        Style::TextStyle::caption);
    Labels::setTone(*note, Style::Hierarchy::secondary);
    layout->addWidget(note);

    // The "Add app…" handler reads `picker_` only when clicked, so it is fine that `picker_` is
    // set after `controls()` has run.
    picker_ = new AppPicker(engine, this);

    rebuild_ = QueuedRebuild::onEngineChanges(engine, {EngineField::settings}, this,
                                              [this] { refresh(); });
    // Fills the list once at construction, before any settings change arrives.
    refresh();
}

QWidget* AppPolicyEditor::emptyState() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(6);
    layout->addStretch(1);
    const QColor tertiary = Labels::tone(Style::Hierarchy::tertiary, box->palette());
    layout->addWidget(new SymbolLabel("square.stack.3d.up.slash", tertiary,
                                      FormWidgets::symbolSize(Style::TextStyle::title2) * 3 / 2),
                      0, Qt::AlignHCenter);
    QLabel* title = Labels::plain("Every app follows the global rules", Style::TextStyle::body);
    Labels::setTone(*title, Style::Hierarchy::secondary);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* hint = Labels::plain("Add one here to always block it, or never limit it.",
                                 Style::TextStyle::caption);
    Labels::setTone(*hint, Style::Hierarchy::tertiary);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget* AppPolicyEditor::controls() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton("Add app\u2026");
    add->setAccessibleName("Add an app to the policy list");
    layout->addWidget(add);
    // `add` is the widget `rows_` is given for focus when the list is empty.
    rows_.setFocusWhenEmpty(add);
    auto* devTools = new QPushButton("Add common dev tools");
    devTools->setAccessibleName("Block common development tools on hotspot");
    layout->addWidget(devTools);
    layout->addStretch(1);

    connect(add, &QPushButton::clicked, this, [this] { picker_->present(); });
    // The settings edit comes back through `rebuild_`, which refreshes the list with the added
    // tools.
    connect(devTools, &QPushButton::clicked, this, [this] {
        engine_.editSettings([](TollwardSettings& settings) { settings.addDevToolPresets(); });
    });
    return row;
}

void AppPolicyEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing the picker here keeps it from outliving a hidden tab.
    picker_->reject();
    // Rows kept showing "Global" go once the user has left the tab or the window.
    rows_.releaseAll();
    // Queues a refresh so the rows just released, whose apps are no longer configured, are
    // removed.
    rebuild_->request();
}

AppPolicyRow* AppPolicyEditor::makeRow(const std::string& app) {
    auto* row = new AppPolicyRow(engine_, app);
    // "Global" takes the app off the list, but its row stays, showing it, while the tab is
    // shown: no row moves under the pointer between a press and its release, and the next
    // arrow key changes this app again, not the one below it.
    connect(row, &AppPolicyRow::policyChosen, this, [this, app] { rows_.hold(app); });
    // A removed app's row is released, so the refresh after its settings edit drops it even if it
    // was held.
    connect(row, &AppPolicyRow::removeClicked, this, [this, app] { rows_.release(app); });
    return row;
}

void AppPolicyEditor::refresh() {
    const std::vector<std::string> apps =
        AppPolicyPresentation::configured(engine_.settings().appPolicies);
    // Runs from the queued refresh, never inside a slot of a row it deletes.
    rows_.update(
        apps, [](const std::string& app) { return app; },
        [this](const std::string& app) { return makeRow(app); },
        [](AppPolicyRow& row, const std::string& /*app*/) { row.fill(); });
    // A held row counts: the list stays while it does.
    pages_->setCurrentWidget(rows_.rows().empty() ? empty_ : static_cast<QWidget*>(list_));
}

}  // namespace tollward

/*
 * Builds the modal "Add app" sheet: a filter field over a scrolling list with one row per recently
 * seen app, each showing its bytes and buttons to block it, never limit it or open its details.
 * `rebuild` asks `AppPolicyPresentation::candidates` for the filtered apps and hands them to
 * `KeyedRows`, which keys rows by app name, builds new ones with `row` and updates kept ones with
 * `refill`. Filter edits and engine usage changes reach `rebuild` through one `QueuedRebuild`.
 * While `PressHold` reports a held press, only byte counts change; when the press ends with a
 * refill due, a rebuild is queued. Callers show the sheet through `present`, and any choice writes
 * the setting and accepts.
 */
#include "TollwardUI/AppDetail/AppPicker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TollwardUI/AppDetail/AppPolicyPresentation.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/PressHold.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolButton.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

// Auto-default is off, so Enter in the dialog never presses a focused row button as the dialog's
// default.
QPushButton* smallButton(const QString& text, const QString& accessibleName) {
    auto* button = new QPushButton(text);
    button->setFont(Style::font(Style::TextStyle::callout, button->font()));
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false);
    return button;
}

// Object name of each row's byte label, so `refill` can find the label with `findChild` and no
// per-row pointer is needed.
const QString bytesName = QStringLiteral("bytes");

}  // namespace

// Members are built in declaration order: `list_` exists before `rows_` puts its rows into it and
// before `press_` is built on the scroll area's inner widget.
AppPicker::AppPicker(TollwardEngine& engine, QWidget* parent)
    : QDialog(parent),
      engine_(engine),
      filter_(new QLineEdit),
      list_(new QScrollArea),
      rows_(FormWidgets::scrolledRows(*list_, QMargins(8, 4, 8, 4), 2)),
      press_(new PressHold(*list_->widget())) {
    // Window-modal: it blocks only the window it belongs to.
    setWindowModality(Qt::WindowModal);
    setWindowTitle("Add app");
    setAccessibleName("Apps seen using data");
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(10);
    layout->addWidget(Labels::plain("Apps seen using data", Style::TextStyle::headline));
    QLabel* caption = Labels::wrapping(
        "Only apps that actually used the network show up here \u2014 command line tools "
        "included.",
        Style::TextStyle::caption);
    Labels::setTone(*caption, Style::Hierarchy::secondary);
    layout->addWidget(caption);
    filter_->setPlaceholderText("Filter");
    filter_->setAccessibleName("Filter");
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    // No height of its own: it scrolls its rows, so on a short screen it gives up room before
    // the filter and Cancel do.
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAccessibleName("Apps");
    // The list gets the layout's stretch, so it takes any height left over.
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel");
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    new WindowBody(*this, content, {460, 380}, WindowBody::Resizing::fixed);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `textEdited` fires only for the user's edits, so `filter_->clear()` in `present` queues no
    // extra rebuild; `present` rebuilds itself.
    connect(filter_, &QLineEdit::textEdited, this, [this] { rebuild_->request(); });
    // Hidden, it waits for the next `present`.
    rebuild_ = QueuedRebuild::onEngineChanges(engine, {EngineField::usage}, this, [this] {
        if (isVisible()) {
            rebuild();
        }
    });
    // The held press's end requests a rebuild only when one was held back during the press.
    connect(press_, &PressHold::ended, this, [this](bool refillDue) {
        if (refillDue) {
            rebuild_->request();
        }
    });
}

// The filter is cleared first so `rebuild` sees an empty query and lists every candidate. The list
// is filled before `open`, so the sheet never shows stale rows.
void AppPicker::present() {
    filter_->clear();
    rebuild();
    open();
    filter_->setFocus();
}

// Takes at most `pickerLimit` (40) recent apps, then keeps those whose name contains the filter
// text in any case. For example, "code" keeps "Xcode" and "xcodebuild" but drops "curl".
void AppPicker::rebuild() {
    const auto candidates = AppPolicyPresentation::candidates(
        engine_.recentlySeenApps(AppPolicyPresentation::pickerLimit),
        filter_->text().toStdString());
    // During a press, rows that already exist only get new byte counts. New apps are not added and
    // gone apps are not removed, so no row moves under the pointer. `holdBack` defers the rest to
    // the press's end.
    if (press_->isHeld()) {
        for (const AppUsage& usage : candidates) {
            if (QWidget* row = rows_.find(usage.app)) {
                refill(*row, usage);
            }
        }
        press_->holdBack();
        return;
    }
    // Queued or started by the filter: no row's click is running while old rows go.
    rows_.update(
        candidates, [](const AppUsage& usage) { return usage.app; },
        [this](const AppUsage& usage) { return row(usage); }, &AppPicker::refill);
}

// Each button captures the app's name by value, so it acts on that app wherever the row ends up.
QWidget* AppPicker::row(const AppUsage& usage) {
    const QString name = qtText(usage.app);
    auto* row = new QWidget;
    row->setAccessibleName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(6);
    layout->addWidget(new ElidedLabel(name, Style::TextStyle::body));
    auto* details = new SymbolButton("info.circle", "Details for " + name);
    layout->addWidget(details);
    layout->addStretch(1);
    QLabel* bytes = Labels::plain({}, Style::TextStyle::caption);
    bytes->setObjectName(bytesName);
    Labels::setTone(*bytes, Style::Hierarchy::secondary);
    layout->addWidget(bytes);
    QPushButton* block = smallButton("Block", "Always block " + name + " on hotspot");
    layout->addWidget(block);
    QPushButton* never = smallButton("Never limit", "Never limit " + name);
    layout->addWidget(never);

    connect(details, &QToolButton::clicked, this, [this, app = usage.app] { showDetails(app); });
    connect(block, &QPushButton::clicked, this,
            [this, app = usage.app] { choose(AppPolicy::always, app); });
    connect(never, &QPushButton::clicked, this,
            [this, app = usage.app] { choose(AppPolicy::never, app); });
    refill(*row, usage);
    press_->watch(*row);
    return row;
}

// Assumes the row came from `row`, which gave the byte label `bytesName`.
void AppPicker::refill(QWidget& row, const AppUsage& usage) {
    row.findChild<QLabel*>(bytesName)->setText(qtText(TollwardEngine::format(usage.bytes)));
}

// Writes the policy through the engine's settings edit, then closes the sheet.
void AppPicker::choose(AppPolicy policy, const std::string& app) {
    engine_.editSettings(
        [policy, &app](TollwardSettings& settings) { settings.setPolicy(policy, app); });
    accept();
}

// The picker is accepted before the engine is told which app's details to show.
void AppPicker::showDetails(const std::string& app) {
    accept();
    engine_.setDetailApp(app);
}

}  // namespace tollward

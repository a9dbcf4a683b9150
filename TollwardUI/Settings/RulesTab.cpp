/*
 * Shows the active profile's rules as a keyed list of RuleRow widgets, together with an add menu,
 * the stepping-in action picker and two notices. The constructor builds the layout, registers
 * refresh for settings and capability changes through QueuedRebuild, and calls it once. refresh
 * reconciles the rows with the active profile's rules under a key made of profile id and rule id,
 * records that profile in rowsProfileID_, rebuilds the action list only when needed, and sets the
 * notices. addRule adds to rowsProfileID_, the profile the rows show.
 */
#include "TollwardUI/Settings/RulesTab.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "TollwardCore/Enforcement/RuleRiskNotice.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "TollwardUI/Kit/DropDown.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"
#include "TollwardUI/Settings/RulePresentation.hpp"
#include "TollwardUI/Settings/RuleRow.hpp"

namespace tollward {

RulesTab::RulesTab(TollwardEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      list_(new QScrollArea),
      rows_(FormWidgets::scrolledRows(*list_, QMargins(8, 4, 8, 4), 2)) {
    setAccessibleName("Rules");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(FormWidgets::emphasised("Step in when <b>any</b> of these is exceeded",
                                              Style::TextStyle::subheadline));

    list_->setWidgetResizable(true);
    list_->setMinimumHeight(WindowSizing::scaled(150, font()));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAccessibleName("Rules list");
    layout->addWidget(list_, 1);

    layout->addWidget(controls());
    blocked_ = FormWidgets::notice("lock.fill", Style::Colour::orange, Style::TextStyle::caption,
                                   &blockedText_);
    layout->addWidget(blocked_);
    forceQuit_ = FormWidgets::notice("exclamationmark.triangle.fill", Style::Colour::orange,
                                     Style::TextStyle::caption, &forceQuitText_);
    layout->addWidget(forceQuit_);

    QueuedRebuild::onEngineChanges(engine, {EngineField::settings, EngineField::capabilities}, this,
                                   [this] { refresh(); });
    refresh();
}

QWidget* RulesTab::controls() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* add = new QToolButton;
    add->setText("Add rule");
    add->setAccessibleName("Add rule");
    add->setPopupMode(QToolButton::InstantPopup);
    add->setToolButtonStyle(Qt::ToolButtonTextOnly);
    WindowSizing::fixWidth(*add, 110);
    auto* menu = new QMenu(add);
    // Each menu item captures its window length by value, in addableWindows order.
    for (const double window : RulePresentation::addableWindows) {
        menu->addAction(qtText(RulePresentation::windowName(window)), this,
                        [this, window] { addRule(window); });
    }
    add->setMenu(menu);
    layout->addWidget(add);
    rows_.setFocusWhenEmpty(add);
    layout->addStretch(1);

    auto* picker = new QWidget;
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(Labels::plain("When stepping in", Style::TextStyle::body));
    action_ = new DropDown;
    action_->setAccessibleName("When stepping in");
    pickerLayout->addWidget(action_, 1);
    WindowSizing::fixWidth(*picker, 260);
    layout->addWidget(picker);

    // Writes the settings-wide enforcementAction, not a per-profile value. An item whose data maps
    // to no action is ignored.
    connect(action_, &QComboBox::activated, this, [this](int index) {
        const auto chosen =
            enforcementActionFromRawValue(action_->itemData(index).toString().toStdString());
        if (chosen) {
            engine_.editSettings(
                [chosen](TollwardSettings& settings) { settings.enforcementAction = *chosen; });
        }
    });
    return row;
}

void RulesTab::refresh() {
    const TollwardSettings& settings = engine_.settings();
    const PlanProfile& profile = settings.activeProfile();
    // Runs from the queued refresh, never inside a slot of a row it deletes.
    rows_.update(
        profile.rules, [&profile](const TollwardRule& rule) { return profile.id + ' ' + rule.id; },
        [this, &profile](const TollwardRule& rule) {
            auto* row = new RuleRow(engine_, profile.id, rule);
            row->fill(rule, profile.planGB);
            return row;
        },
        [&profile](RuleRow& row, const TollwardRule& rule) { row.fill(rule, profile.planGB); });
    // Set after the rows, so addRule targets the profile these rows show.
    rowsProfileID_ = profile.id;

    const Capabilities& capabilities = engine_.capabilities();
    const QSignalBlocker blocker(action_);
    // listedEdition_ starts at pro, so on a pro edition it is the empty-count check that makes the
    // first refresh fill the list.
    if (action_->count() == 0 || capabilities.edition != listedEdition_) {
        action_->clear();
        for (const EnforcementAction action : AppEditions::availableActions(capabilities.edition)) {
            action_->addItem(qtText(label(action)), qtText(rawValue(action)));
        }
        listedEdition_ = capabilities.edition;
    }
    // findData gives -1 when the current action is not offered for this edition, which leaves no
    // item selected.
    action_->setCurrentIndex(action_->findData(qtText(rawValue(settings.enforcementAction))));
    // When the program cannot enforce, the picker is disabled but still shows the current action.
    action_->setEnabled(capabilities.canEnforce);

    // Each notice is hidden when there is nothing to report, and its text is set to empty.
    const auto blockedReason = capabilities.enforcementBlockedReason();
    blocked_->setVisible(blockedReason.has_value());
    Labels::setWrappingText(*blockedText_, qtText(blockedReason.value_or("")));
    const auto warning =
        RuleRiskNotice::forceQuitWarning(profile.rules, settings.enforcementAction);
    forceQuit_->setVisible(warning.has_value());
    Labels::setWrappingText(*forceQuitText_, qtText(warning.value_or("")));
}

void RulesTab::addRule(double windowSeconds) {
    // Does nothing when the profile the rows show has been removed.
    const PlanProfile* profile = ProfileEdits::findProfile(engine_.settings(), rowsProfileID_);
    if (profile == nullptr) {
        return;
    }
    // Example: with a daily budget of 1,000,000 bytes, a 300 s window gets 45,000 bytes.
    const std::uint64_t limit = RulePresentation::addedRuleThreshold(
        windowSeconds, RuleDerivation::dailyBudgetBytes(profile->planGB));
    // A new rule gets a fresh id and starts enabled at the notify level.
    TollwardRule rule{Uuid::generate(), windowSeconds, limit, ActionLevel::notify, true};
    // The push is one editSettings call, and the row for the new rule appears on the next queued
    // refresh.
    ProfileEdits::editProfile(engine_, rowsProfileID_, [&rule](PlanProfile& edited) {
        edited.rules.push_back(std::move(rule));
    });
}

}  // namespace tollward

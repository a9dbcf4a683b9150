/*
 * A row widget bound to one rule by its profile id and rule id. The constructor builds the
 * controls and connects each to a ProfileEdits call that finds the rule again by those ids. An
 * edit therefore reaches the rule after the list has changed, and does nothing once the rule is
 * gone. fill is called by the owning list and writes the rule's current values into the controls
 * with their signals held back. commitLimit parses the typed megabytes, stores the result when it
 * is valid and different, and then shows the stored limit again.
 */
#include "TollwardUI/Settings/RuleRow.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "TollwardUI/Kit/DropDown.hpp"
#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LocaleNumbers.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolButton.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"
#include "TollwardUI/Settings/RulePresentation.hpp"

namespace tollward {

// The rule is read here only for its id and window label. The checkbox, limit, share and level
// show nothing until fill runs.
RuleRow::RuleRow(TollwardEngine& engine, std::string profileID, const TollwardRule& rule,
                 QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      profileID_(std::move(profileID)),
      ruleID_(rule.id),
      enabled_(new QCheckBox),
      window_(Labels::plain({}, Style::TextStyle::callout)),
      limit_(new EntryField),
      share_(Labels::plain({}, Style::TextStyle::caption2)),
      level_(new DropDown),
      delete_(new SymbolButton("minus.circle", "Delete " + qtText(rule.windowLabel()) + " rule")) {
    const QString window = qtText(rule.windowLabel());
    setAccessibleName(window + " rule");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);

    enabled_->setAccessibleName("Enable " + window + " rule");
    layout->addWidget(enabled_);
    WindowSizing::fixWidth(*window_, 52);
    layout->addWidget(window_);

    auto* limitColumn = new QVBoxLayout;
    limitColumn->setSpacing(0);
    auto* limitLine = new QHBoxLayout;
    limitLine->setSpacing(4);
    WindowSizing::fixWidth(*limit_, 62);
    limit_->setAccessibleName("Limit in megabytes");
    limitLine->addWidget(limit_);
    limitLine->addWidget(Labels::plain("MB", Style::TextStyle::caption));
    limitLine->addStretch(1);
    limitColumn->addLayout(limitLine);
    Labels::setTextColour(*share_, Labels::tone(Style::Hierarchy::secondary, share_->palette()));
    limitColumn->addWidget(share_);
    layout->addLayout(limitColumn);
    layout->addStretch(1);

    level_->setAccessibleName("Action for " + window + " rule");
    for (const ActionLevel level : allActionLevels) {
        // Each level's raw value is the item data, so fill selects by findData and the activated
        // slot maps the data back with actionLevelFromRawValue.
        level_->addItem(qtText(label(level)), qtText(rawValue(level)));
    }
    WindowSizing::fixWidth(*level_, 170);
    layout->addWidget(level_);

    delete_->setToolTip("Delete this rule");
    layout->addWidget(delete_);

    // clicked is emitted for user toggles only, not for setChecked in fill.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        ProfileEdits::editRule(engine_, profileID_, ruleID_,
                               [on](TollwardRule& edited) { edited.enabled = on; });
    });
    connect(limit_, &EntryField::committed, this, &RuleRow::commitLimit);
    connect(level_, &QComboBox::activated, this, [this](int index) {
        const auto chosen =
            actionLevelFromRawValue(level_->itemData(index).toString().toStdString());
        // An item whose data maps to no level is ignored.
        if (chosen) {
            ProfileEdits::editRule(engine_, profileID_, ruleID_,
                                   [chosen](TollwardRule& edited) { edited.level = *chosen; });
        }
    });
    // Only the rule is removed here. The row itself is left for the owning list to drop on its
    // next update.
    connect(delete_, &QToolButton::clicked, this,
            [this] { ProfileEdits::removeRule(engine_, profileID_, ruleID_); });
}

void RuleRow::fill(const TollwardRule& rule, double planGB) {
    // The checkbox and the dropdown each get their own blocker, held until fill returns, so
    // neither setChecked nor setCurrentIndex reaches the edit slots.
    const QSignalBlocker enabledBlocker(enabled_);
    enabled_->setChecked(rule.enabled);
    window_->setText(qtText(rule.windowLabel()));
    // Example: 52,428,800 bytes is 50 megabytes.
    limit_->fill(LocaleNumbers::wholeText(RulePresentation::megabytes(rule.thresholdBytes)));
    share_->setText(qtText(RulePresentation::shareCaption(rule.thresholdBytes, planGB)));
    const QSignalBlocker levelBlocker(level_);
    level_->setCurrentIndex(level_->findData(qtText(rawValue(rule.level))));
}

void RuleRow::commitLimit(const QString& text) {
    // Text that LocaleNumbers cannot parse gives no value, and so does a figure that
    // thresholdBytes rejects as non-finite or too large.
    const auto megabytes = LocaleNumbers::parseDecimal(text);
    const auto bytes = megabytes ? RulePresentation::thresholdBytes(*megabytes) : std::nullopt;
    const TollwardRule* stored = ProfileEdits::findRule(engine_.settings(), profileID_, ruleID_);
    if (stored == nullptr) {
        return;  // the rule is gone; its row goes with the next rebuild
    }
    // An unchanged value skips editSettings entirely.
    if (bytes && *bytes != stored->thresholdBytes) {
        ProfileEdits::editRule(engine_, profileID_, ruleID_,
                               [bytes](TollwardRule& edited) { edited.thresholdBytes = *bytes; });
        // The rule is fetched again after the edit rather than reusing the earlier pointer, so the
        // field shows what the engine now holds.
        stored = ProfileEdits::findRule(engine_.settings(), profileID_, ruleID_);
    }
    // A refused entry shows the stored limit again.
    if (stored != nullptr) {
        // The text is always rewritten from the stored limit, so an unparseable entry is undone
        // and an accepted one is shown in the field's whole-megabyte form.
        limit_->replace(
            LocaleNumbers::wholeText(RulePresentation::megabytes(stored->thresholdBytes)));
    }
}

}  // namespace tollward

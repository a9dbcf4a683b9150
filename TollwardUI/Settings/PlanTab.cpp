/*
 * Builds the Plan tab's widgets and keeps them in step with the engine. The constructor stacks the
 * profile section, the plan section and the cycle section inside a scroll area, and wires each
 * control to a handler in PlanTabActions.cpp. It also registers refresh to run on changes to the
 * settings, the budget status and the budget. refresh rereads every figure from the engine, so a
 * handler only has to write through the engine, and the widgets are redrawn from what was stored.
 */
#include "TollwardUI/Settings/PlanTab.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "TollwardUI/Kit/DropDown.hpp"
#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LocaleNumbers.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Settings/PlanFields.hpp"
#include "TollwardUI/Settings/PlanPresentation.hpp"
#include "TollwardUI/Settings/ProfileSection.hpp"

namespace tollward {

namespace {

// A caption-styled label in the secondary text tone, left empty until refresh fills it.
QLabel* caption() {
    QLabel* label = Labels::plain({}, Style::TextStyle::caption);
    Labels::setTextColour(*label, Labels::tone(Style::Hierarchy::secondary, label->palette()));
    return label;
}

}  // namespace

PlanTab::PlanTab(TollwardEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    setAccessibleName("Plan");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Vertical scrolling only: with the horizontal bar off and the content resizable, the rows
    // keep the tab's width.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(14);
    layout->addWidget(new ProfileSection(engine));
    layout->addWidget(planSection());
    layout->addWidget(cycleSection());
    layout->addStretch(1);
    scroll->setWidget(form);

    // Rebuilds for these three engine fields run through QueuedRebuild. The direct call after it
    // fills the widgets once, so the tab shows values before any change arrives.
    QueuedRebuild::onEngineChanges(
        engine, {EngineField::settings, EngineField::budgetStatus, EngineField::budget}, this,
        [this] { refresh(); });
    refresh();
}

QWidget* PlanTab::planSection() {
    auto* content = new QWidget;
    auto* rows = new QFormLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    // Fields stay at their size hint, so the fixed widths set below decide how wide the entries
    // are.
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    planSize_ = new EntryField;
    planSize_->setAccessibleName("Monthly plan");
    WindowSizing::fixWidth(*planSize_, 70);
    rows->addRow("Monthly plan", FormWidgets::withUnit(planSize_, "GB"));

    cycleDay_ = new EntryField;
    cycleDay_->setAccessibleName("Billing starts on");
    WindowSizing::fixWidth(*cycleDay_, 50);
    rows->addRow("Billing starts on", FormWidgets::withUnit(cycleDay_, "of each month"));

    usageProfile_ = new DropDown;
    usageProfile_->setAccessibleName("Mainly used for");
    // Each item shows the profile's label and carries its raw value as data. refresh and
    // chooseUsageProfile find items by that data, not by their position.
    for (const UsageProfile profile : allUsageProfiles) {
        usageProfile_->addItem(qtText(label(profile)), qtText(rawValue(profile)));
    }
    rows->addRow("Mainly used for", usageProfile_);

    auto* rederiveButton = new QPushButton("Re-derive limits from plan");
    auto* rederiveRow = new QHBoxLayout;
    rederiveRow->addWidget(rederiveButton);
    rederiveRow->addStretch(1);
    rows->addRow(rederiveRow);
    dailyBudget_ = caption();
    rows->addRow(dailyBudget_);

    // The typed fields write on EntryField::committed, not on every keystroke. The drop-down uses
    // activated, which only user choices emit, so setting the index in refresh does not write
    // back.
    connect(planSize_, &EntryField::committed, this, &PlanTab::commitPlanSize);
    connect(cycleDay_, &EntryField::committed, this, &PlanTab::commitCycleDay);
    connect(usageProfile_, &QComboBox::activated, this, &PlanTab::chooseUsageProfile);
    connect(rederiveButton, &QPushButton::clicked, this, &PlanTab::rederive);
    return FormWidgets::section(content);
}

QWidget* PlanTab::cycleSection() {
    auto* content = new QWidget;
    auto* rows = new QFormLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    used_ = Labels::plain({}, Style::TextStyle::body);
    rows->addRow("Used", used_);
    left_ = Labels::plain({}, Style::TextStyle::body);
    rows->addRow("Left", left_);
    // The measured note is fixed text and is set once here; the gap note below is filled in by
    // refresh.
    QLabel* measured =
        Labels::wrapping(qtText(PlanPresentation::measuredNote()), Style::TextStyle::caption);
    Labels::setTextColour(*measured,
                          Labels::tone(Style::Hierarchy::secondary, measured->palette()));
    rows->addRow(measured);
    gaps_ = Labels::wrapping({}, Style::TextStyle::caption);
    Labels::setTextColour(*gaps_, Style::colour(Style::Colour::orange));
    rows->addRow(gaps_);
    rows->addRow(calibrationControl());

    // The section widget is kept so refresh can hide all of it, calibration included, while the
    // engine has no budget status.
    cycle_ = FormWidgets::section(content, "This cycle");
    return cycle_;
}

QWidget* PlanTab::calibrationControl() {
    auto* control = new QWidget;
    auto* column = new QVBoxLayout(control);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* rows = new QFormLayout;
    carrier_ = new QLineEdit;
    // The placeholder is only an example reading, written in the user's locale number format.
    carrier_->setPlaceholderText(LocaleNumbers::decimalText(18.2));
    carrier_->setAccessibleName("Carrier says");
    WindowSizing::fixWidth(*carrier_, 70);
    match_ = new QPushButton("Match");
    clear_ = new QPushButton("Clear");
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(carrier_);
    line->addWidget(Labels::plain("GB", Style::TextStyle::body));
    line->addWidget(match_);
    line->addWidget(clear_);
    line->addStretch(1);
    rows->addRow("Carrier says", row);
    column->addLayout(rows);
    adjusted_ = caption();
    column->addWidget(adjusted_);

    // textEdited fires only for user typing, not for clear() or setText, so clearCalibration has
    // to reset the reading and the Match button itself.
    connect(carrier_, &QLineEdit::textEdited, this, &PlanTab::readCarrier);
    connect(match_, &QPushButton::clicked, this, &PlanTab::match);
    connect(clear_, &QPushButton::clicked, this, &PlanTab::clearCalibration);
    return control;
}

void PlanTab::refresh() {
    const TollwardSettings& settings = engine_.settings();
    const PlanProfile& active = settings.activeProfile();
    // refill takes boundID_ by reference and updates it, and every commit handler writes to that
    // id, so edits land on the profile the fields were last filled from.
    PlanFields::refill(active, boundID_, *planSize_, *cycleDay_);
    {
        // The blocker keeps setting the index from emitting the box's signals. A raw value with no
        // matching item gives index -1, which leaves the box with no selection.
        const QSignalBlocker blocker(usageProfile_);
        usageProfile_->setCurrentIndex(
            usageProfile_->findData(qtText(rawValue(active.usageProfile))));
    }
    dailyBudget_->setText(qtText(PlanPresentation::dailyBudgetLine(settings.dailyBudgetBytes())));

    const auto& status = engine_.budgetStatus();
    // Without a budget status the cycle section is hidden, and its labels keep whatever text they
    // last had.
    cycle_->setVisible(status.has_value());
    if (status) {
        used_->setText(qtText(PlanPresentation::usedLine(*status)));
        left_->setText(qtText(PlanPresentation::leftLine(*status)));
        const auto gaps = PlanPresentation::gapNote(*status);
        gaps_->setVisible(gaps.has_value());
        // The text is set even when the label is hidden, and becomes empty when there are no gaps.
        Labels::setWrappingText(*gaps_, qtText(gaps.value_or("")));
    }
    // The offset is read from the budget store, not from the status, and the same optional decides
    // both the adjusted line and whether Clear shows.
    const auto adjusted =
        PlanPresentation::calibrationLine(engine_.budget().calibrationOffsetBytes);
    adjusted_->setVisible(adjusted.has_value());
    adjusted_->setText(qtText(adjusted.value_or("")));
    clear_->setVisible(adjusted.has_value());
    // Match follows the typed reading, which the tab keeps across refreshes, not anything read
    // from the engine.
    match_->setEnabled(carrierReadingGB_.has_value());
}

}  // namespace tollward

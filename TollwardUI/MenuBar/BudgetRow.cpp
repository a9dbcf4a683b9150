/*
 * Builds the budget row's labels and bar once, then fills them from BudgetRowModel::lines. The
 * constructor stacks a title line with the used-of-plan figure, the level bar, a detail line
 * (remaining, reset, optional run-out date), a today line and a gap note, and ends by calling
 * refill. refill only changes text, colours and visibility, so a new status can be shown without
 * rebuilding. The locale stored at construction goes to the model on each refill.
 */
#include "TollwardUI/MenuBar/BudgetRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LevelBar.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/BudgetRowModel.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

// The layout has no parent here; it is taken over by the widget or column it is added to.
QHBoxLayout* line(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

BudgetRow::BudgetRow(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily,
                     QWidget* parent, const QLocale& locale)
    : QWidget(parent), locale_(locale) {
    // Taken once from the palette at construction; the secondary labels keep this colour
    // afterwards.
    const QColor secondary = Labels::tone(Hierarchy::secondary, palette());
    // Each secondary label starts empty, and refill sets its text; the dots are the exception and
    // get theirs here.
    const auto secondaryLabel = [&](TextStyle style) {
        QLabel* label = Labels::plain(QString(), style, this);
        Labels::setTextColour(*label, secondary);
        return label;
    };

    QLabel* title = Labels::plain(qtText(BudgetRowModel::title), TextStyle::subheadline, this);
    Labels::setWeight(*title, QFont::Medium);
    usedOfPlan_ = secondaryLabel(TextStyle::caption);
    QHBoxLayout* titleLine = line(6);
    titleLine->addWidget(title);
    titleLine->addStretch(1);
    titleLine->addWidget(usedOfPlan_);

    bar_ = new LevelBar(this);

    remaining_ = secondaryLabel(TextStyle::caption2);
    QLabel* dot = secondaryLabel(TextStyle::caption2);
    dot->setText(QStringLiteral("\u00B7"));
    reset_ = secondaryLabel(TextStyle::caption2);
    runsOutDot_ = secondaryLabel(TextStyle::caption2);
    // This dot is kept as a member, unlike the first one, so that refill can hide it together with
    // the run-out date.
    runsOutDot_->setText(QStringLiteral("\u00B7"));
    // Red rather than secondary, so the date the plan runs out stands apart from the other
    // details.
    runsOut_ = Labels::plain(QString(), TextStyle::caption2, this);
    Labels::setTextColour(*runsOut_, Style::colour(Style::Colour::red));
    QHBoxLayout* detailLine = line(4);
    for (QLabel* label : {remaining_, dot, reset_, runsOutDot_, runsOut_}) {
        detailLine->addWidget(label);
    }
    detailLine->addStretch(1);

    // The today line is a widget of its own, so refill can hide all three of its labels in one
    // call.
    today_ = new QWidget(this);
    QLabel* todayTitle = Labels::plain(QStringLiteral("Today"), TextStyle::caption2, today_);
    Labels::setWeight(*todayTitle, QFont::Medium);
    todayFigures_ = Labels::plain(QString(), TextStyle::caption2, today_);
    todayPace_ = Labels::plain(QString(), TextStyle::caption2, today_);
    QHBoxLayout* todayLine = line(4);
    for (QLabel* label : {todayTitle, todayFigures_, todayPace_}) {
        todayLine->addWidget(label);
    }
    todayLine->addStretch(1);
    today_->setLayout(todayLine);

    gapNote_ = Labels::plain(QString(), TextStyle::caption2, this);
    Labels::setTextColour(*gapNote_, Style::colour(Style::Colour::orange));

    // Passing this makes the column the row's own layout, and addLayout makes titleLine and
    // detailLine its children.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addLayout(titleLine);
    column->addWidget(bar_);
    column->addLayout(detailLine);
    column->addWidget(today_);
    column->addWidget(gapNote_);

    // Called last, because refill uses every member set above.
    refill(status, daily);
}

void BudgetRow::refill(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily) {
    const BudgetRowModel::Lines lines = BudgetRowModel::lines(status, daily, locale_);
    usedOfPlan_->setText(qtText(lines.usedOfPlan));
    bar_->setLevel(lines.fraction, Style::colour(lines.tint));
    remaining_->setText(qtText(lines.remaining));
    reset_->setText(qtText(lines.reset));
    // The dot and the date show or hide together, so no separator is left trailing when there is
    // no early run-out.
    runsOutDot_->setVisible(lines.runsOut.has_value());
    runsOut_->setVisible(lines.runsOut.has_value());
    // Cleared to an empty string when there is no run-out date.
    runsOut_->setText(qtText(lines.runsOut.value_or("")));
    today_->setVisible(lines.today.has_value());
    // The today labels change only when the model gives a today line; otherwise the line is hidden
    // and keeps its old text.
    if (lines.today) {
        // The tint is set on the today_ container rather than on each label.
        Labels::setTextColour(*today_, Labels::colour(lines.today->tint, palette()));
        todayFigures_->setText(qtText(lines.today->figures));
        todayPace_->setVisible(lines.today->pace.has_value());
        todayPace_->setText(qtText(lines.today->pace.value_or("")));
    }
    // The note shows only when at least one gap went unmeasured.
    gapNote_->setVisible(lines.gapNote.has_value());
    gapNote_->setText(qtText(lines.gapNote.value_or("")));
}

}  // namespace tollward
